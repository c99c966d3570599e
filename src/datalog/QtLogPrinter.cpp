#include "QtLogPrinter.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

bool QtLogPrinter::print(const QString &text, bool html, const QString &title, QString *error)
{
    std::unique_ptr<QPrinter> printer;
    if (m_pdfFile.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            if (error)
                *error = QStringLiteral("no default printer");
            return false;
        }
        printer = std::make_unique<QPrinter>(info);
    } else {
        printer = std::make_unique<QPrinter>();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_pdfFile);
    }
    printer->setDocName(title);
    QTextDocument document;
    if (html)
        document.setHtml(text);
    else
        document.setPlainText(text);
    document.print(printer.get());
    if (printer->printerState() == QPrinter::Error) {
        if (error)
            *error = QStringLiteral("the printer reported an error");
        return false;
    }
    return true;
}
