#include "app/SenderSettings.h"

#include "app/IniFile.h"
#include "document/SenderLookup.h"

namespace {

const QString kSection = QStringLiteral("Sender");

// The members in one table, so reading, writing and the lookup cannot
// disagree about a key or a category.
struct Entry {
    const char* key;
    int category;
    QString TSenderSettings::*member;
};

const Entry kEntries[] = {
    {"Postal", sender::kPostal, &TSenderSettings::Postal},
    {"Address1", sender::kAddress1, &TSenderSettings::Address1},
    {"Address2", sender::kAddress2, &TSenderSettings::Address2},
    {"Name", sender::kName, &TSenderSettings::Name},
    {"JointName", sender::kJointName, &TSenderSettings::JointName},
    {"Phone", sender::kPhone, &TSenderSettings::Phone},
};

} // namespace

QString TSenderSettings::Value(int category) const {
    for (const Entry& e : kEntries)
        if (e.category == category) return this->*e.member;
    return {};
}

TSenderSettings TSenderSettings::Read(const IniFile& ini) {
    TSenderSettings s;
    for (const Entry& e : kEntries)
        s.*e.member = ini.readString(kSection, QString::fromLatin1(e.key), QString()).trimmed();
    return s;
}

void TSenderSettings::Write(IniFile& ini) const {
    for (const Entry& e : kEntries)
        ini.writeString(kSection, QString::fromLatin1(e.key), this->*e.member);
}
