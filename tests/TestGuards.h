#pragma once

// Guards for the process-wide settings tests change: each puts the value
// back when it goes, however the test ends (a failed ASSERT returns early).

#include "platform/AppFolder.h"
#include "printing/PdfPrinter.h"

#include <QString>

// The application folder, pointed elsewhere while the guard lives.
class AppFolderGuard {
public:
    explicit AppFolderGuard(const QString& folder) : previous_(applicationFolder()) {
        setApplicationFolder(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
    }
    ~AppFolderGuard() { setApplicationFolder(previous_); }
    AppFolderGuard(const AppFolderGuard&) = delete;
    AppFolderGuard& operator=(const AppFolderGuard&) = delete;

private:
    QString previous_;
};

// The PDF printer's border, set while the guard lives.
class PdfMarginGuard {
public:
    explicit PdfMarginGuard(int tenthMm) : previous_(pdfMargin()) { setPdfMargin(tenthMm); }
    ~PdfMarginGuard() { setPdfMargin(previous_); }
    PdfMarginGuard(const PdfMarginGuard&) = delete;
    PdfMarginGuard& operator=(const PdfMarginGuard&) = delete;

private:
    int previous_;
};

// Answers the PDF printer's question for its file with a name the test
// chose (empty: the user declines), counting the questions, in place of
// whatever asked before; the printer is left with no one to ask afterwards.
class PdfFileAnswer {
public:
    explicit PdfFileAnswer(QString file) : file_(std::move(file)) {
        setPdfOutputProvider([this] {
            ++asked_;
            return file_;
        });
    }
    ~PdfFileAnswer() { setPdfOutputProvider(nullptr); }
    PdfFileAnswer(const PdfFileAnswer&) = delete;
    PdfFileAnswer& operator=(const PdfFileAnswer&) = delete;
    int asked() const { return asked_; }

private:
    QString file_;
    int asked_ = 0;
};
