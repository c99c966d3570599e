#pragma once

#include "CountedText.h"
#include "ExportField.h"

#include <vector>

// Every record of the site export text, in the order written, followed by the keys that older
// texts hold and that are still read.
namespace ExportFields {

// The version this program writes. Version 2 carries the event actions as fixed groups of
// "[ACTIONS]" bytes per event with no separator, so that every byte value survives; version 0
// and 1 texts join the events' actions with "|" and still import.
inline constexpr quint8 FormatVersion = 2;

// Each record "[key]value" is a counted text; no record is empty.
inline constexpr CountedText Records{CountedText::Count::BytesLessOne};

const std::vector<ExportField> &all();
const ExportField *find(const QByteArray &key);

} // namespace ExportFields
