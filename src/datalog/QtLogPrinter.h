#pragma once

#include "SoftwareLog.h"

// Delivered logs on the system's default printer, or into a PDF file when one is set (a PDF
// printer without a print system).
class QtLogPrinter : public LogPrinter
{
public:
    void setPdfFile(const QString &path) { m_pdfFile = path; }
    bool print(const QString &text, bool html, const QString &title, QString *error) override;

private:
    QString m_pdfFile;
};
