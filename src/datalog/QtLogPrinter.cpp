#include "QtLogPrinter.h"

#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

namespace {

// Pages of the paper's proportions at least as wide as the document's widest line: print() then
// shrinks each page onto the paper rather than cutting a wide table (a log of many channels) at
// its edge. A document wider than the upright paper turns it first.
void fitToPaper(QTextDocument &document, QPrinter &printer)
{
    // The resolution the document's sizes are measured in.
    constexpr int LayoutDpi = 96;
    const auto paper = [&] { return QSizeF(printer.pageLayout().paintRectPixels(LayoutDpi).size()); };
    document.setTextWidth(paper().width());
    if (document.size().width() > paper().width()) {
        printer.setPageOrientation(QPageLayout::Landscape);
        document.setTextWidth(paper().width());
    }
    const QSizeF page = paper();
    const qreal width = std::max(page.width(), document.size().width());
    document.setPageSize(QSizeF(width, width * page.height() / page.width()));
}

} // namespace

bool QtLogPrinter::print(const QString &text, bool html, const QString &title, const QString &pdfFile, QString *error)
{
    std::unique_ptr<QPrinter> printer;
    if (pdfFile.isEmpty()) {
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
        printer->setOutputFileName(pdfFile);
    }
    printer->setDocName(title);
    QTextDocument document;
    if (html)
        document.setHtml(text);
    else
        document.setPlainText(text);
    fitToPaper(document, *printer);
    document.print(printer.get());
    if (printer->printerState() == QPrinter::Error) {
        if (error)
            *error = QStringLiteral("the printer reported an error");
        return false;
    }
    // A PDF file that could not be opened leaves no error state behind, only no file.
    if (!pdfFile.isEmpty() && QFileInfo(pdfFile).size() == 0) {
        if (error)
            *error = QStringLiteral("%1 could not be written").arg(pdfFile);
        return false;
    }
    return true;
}
