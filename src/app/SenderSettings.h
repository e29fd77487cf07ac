#pragma once

#include <QString>

class IniFile;

// The sender (差出人) printed on the address side of every card: set once
// in the settings dialog, kept in the settings file under [Sender], and
// lent to each document as its sender lookup.
struct TSenderSettings {
    QString Postal;
    QString Address1;
    QString Address2;
    QString Name;
    QString JointName;
    QString Phone;

    // The value of a sender category (document/SenderLookup.h); empty for
    // any other category.
    QString Value(int category) const;
    bool operator==(const TSenderSettings&) const = default;

    static TSenderSettings Read(const IniFile& ini);
    void Write(IniFile& ini) const;
};
