#pragma once

#include <QString>
#include <QStringList>

// Numbered message texts read from the message file, one a line: anything
// up to the first ASCII colon is a label and dropped.
class TOutMessage {
public:
    static QString FallbackText();

    // False when the file does not exist; the table then stays empty.
    bool LoadMessages(const QString& path);
    // The fallback text for a number without a usable line.
    QString GetMessageText(int number) const;
    int Count() const { return static_cast<int>(lines_.size()); }

private:
    QStringList lines_;
};
