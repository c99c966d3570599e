#pragma once

#include "FixedArrays.h"

#include <QString>
#include <array>

// The log settings of a site: where the unit's downloaded logs go, and the software data log
// with its templates, schedule, delivery and alarm markers.
struct SiteLogs
{
    // The four templates of an entry, in their stored order.
    enum Template { LogHeader = 0, Header = 1, Data = 2, Footer = 3, TemplateCount = 4 };
    static constexpr int AlarmSymbolCount = 6;
    // Where a printed delivery goes: the system's default printer, or a new PDF file in the
    // program's folder of printed logs (for a desk without a printer).
    enum PrintTarget : quint8 { DefaultPrinter = 0, PdfFile = 1, PrintTargetCount = 2 };

    QString HWLogFile;    // receives the downloaded hardware log
    QString HWErrLogFile; // receives the downloaded hardware error log
    QString SWLogFile;
    qint16 SWLogInterval = 180; // minutes between entries; 0 turns logging off
    std::array<QString, TemplateCount> SWLogFormat;
    PerChannel<bool> SWChanLogEnable = filledArray<ChannelCount>(true);
    qint16 SWDelOldLogsInterval = 0; // days an archive is kept; 0 keeps them all
    qint16 SWSizeLimit = 10240;      // KB
    quint8 SWAutoPrintOption = 0;    // delivery option, 0 disabled
    std::array<quint8, 2> SWAutoPrintDetails{}; // hour index, day index
    quint8 SWAutoPrintTarget = DefaultPrinter;
    quint8 SWAutoEmailOption = 0;
    std::array<quint8, 2> SWAutoEmailDetails{};
    QString SWAutoEmailEmailAddr;
    QString SWAutoEmailSubject;
    std::array<QString, AlarmSymbolCount> SWLogAlarmSymbol = {QStringLiteral("*"), QStringLiteral("*"),
                                                              QStringLiteral("*"), QStringLiteral("#"),
                                                              QStringLiteral("#"), QStringLiteral("#")};
};
