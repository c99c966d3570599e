#pragma once

#include "SoftwareLog.h"

// Delivered logs on the system's default printer, or into a PDF file.
class QtLogPrinter : public LogPrinter
{
public:
    bool print(const QString &text, bool html, const QString &title, const QString &pdfFile, QString *error) override;
};
