/*
 * Implements the program's dialogs with Qt: message boxes, a text prompt and open and save file
 * dialogs, each modal over the active window. Every dialog holds a modWait::NestedWait for the
 * time it is open, and an empty title falls back to the program's title. File dialogs take a
 * Dialogs::FileRequest whose "description|pattern" filter string is turned into Qt's name filters
 * first.
 */
#include "QtDialogs.h"

#include "DesktopOpener.h"
#include "Program.h"
#include "modWait.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

QMessageBox::Icon toQt(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::Information:
        return QMessageBox::Information;
    case Dialogs::Icon::Exclamation:
        return QMessageBox::Warning;
    case Dialogs::Icon::Critical:
        return QMessageBox::Critical;
    case Dialogs::Icon::Question:
        return QMessageBox::Question;
    }
    // Reached only for a value outside the enum's four cases.
    return QMessageBox::NoIcon;
}

QString titleOrProgram(const QString &title)
{
    return title.isEmpty() ? QString::fromLatin1(Program::Title) : title;
}

} // namespace

void QtDialogs::message(const QString &text, const QString &title, Icon icon)
{
    // Kept alive until exec returns, so the nested wait spans the whole modal run.
    const modWait::NestedWait counted;
    QMessageBox box(toQt(icon), titleOrProgram(title), text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool QtDialogs::question(const QString &text, const QString &title)
{
    const modWait::NestedWait counted;
    QMessageBox box(QMessageBox::Question, titleOrProgram(title), text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Yes);
    // Only Yes gives true; No or closing the box gives false.
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::askText(const QString &prompt, const QString &title, const QString &defaultText)
{
    const modWait::NestedWait counted;
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), titleOrProgram(title), prompt,
                                               QLineEdit::Normal, defaultText, &ok);
    // Cancel gives nullopt, kept apart from accepted empty text.
    if (!ok)
        return std::nullopt;
    return text;
}

Dialogs::Answer QtDialogs::askYesNoCancel(const QString &text, const QString &title)
{
    const modWait::NestedWait counted;
    QMessageBox box(QMessageBox::Question, titleOrProgram(title), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Cancel, Escape or closing the box all count as Cancel.
    default:
        return Answer::Cancel;
    }
}

void QtDialogs::openWithDefaultProgram(const QString &path)
{
    // A failure to open is reported in a warning box titled "Open".
    DesktopOpener::open(path, [this](const QString &why) { message(why, QStringLiteral("Open"), Icon::Exclamation); });
}

namespace {

// "Text|*.kws|All|*.*" as Qt writes it: "Text (*.kws);;All (*.*)"; also the selected entry.
QStringList qtFilters(const QString &filter)
{
    // Parts are taken in pairs; an odd last part has no pattern and is dropped.
    // "Images|*.bmp;*.jpg" gives "Images (*.bmp *.jpg)"; a description already holding "(" is kept
    // as it is.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const QString pattern = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        if (!description.contains(QLatin1Char('(')))
            description += QStringLiteral(" (") + pattern + QLatin1Char(')');
        filters << description;
    }
    return filters;
}

QFileDialog &prepare(QFileDialog &dialog, const Dialogs::FileRequest &request)
{
    const QStringList filters = qtFilters(request.filter);
    dialog.setWindowTitle(request.title);
    dialog.setNameFilters(filters);
    // filterIndex counts from 1; 0 or a value past the list keeps Qt's default selection.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(request.filterIndex - 1));
    dialog.setDirectory(request.folder);
    dialog.setDefaultSuffix(request.defaultExtension);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    return dialog;
}

QString chosen(QFileDialog &dialog)
{
    const modWait::NestedWait counted;
    // An empty string means the dialog was cancelled or returned no file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString QtDialogs::saveFileName(const FileRequest &request)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the save dialog accept a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    return chosen(prepare(dialog, request));
}

QString QtDialogs::openFileName(const FileRequest &request)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile limits the open dialog to files that already exist.
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosen(prepare(dialog, request));
}
