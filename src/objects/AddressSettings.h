#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// What a field is on the address side of a postcard. The numbers are stored
// in documents: new roles go at the end.
enum TAddressRole : uint8_t {
    // Draws exactly as any other field.
    arNone,
    // The recipient's 郵便番号: each digit centred in its printed box.
    arPostalRecipient,
    // The sender's 郵便番号, in the sender's smaller boxes.
    arPostalSender,
    // 住所: in vertical writing, digits become kanji numerals and hyphens
    // 「－」 or 「の」; a long address breaks after the town name.
    arAddress,
    // 氏名: 「苗字 名前 様」 evenly spaced over the field.
    arName,
    // 連名: a further given name under the 氏名 field's given name, with its
    // own 様; an empty one draws nothing.
    arJointName,
    // カスタマバーコード: Japan Post's barcode made from the record's postal
    // code and address.
    arCustomerBarcode,
};
inline constexpr int kAddressRoleCount = arCustomerBarcode + 1;

// How a vertical address writes its numbers: 「一二三」 digit by digit or
// 「百二十三」 with the positions.
enum TAddressDigits : uint8_t { adDigitByDigit, adPositional };
inline constexpr int kAddressDigitsCount = adPositional + 1;

// What a hyphen between numbers becomes in a vertical address.
enum TAddressHyphen : uint8_t { ahDash, ahNo };
inline constexpr int kAddressHyphenCount = ahNo + 1;

struct TAddressSettings {
    // A honorific is a word: longer text is cut to this many characters.
    static constexpr int kMaxHonorific = 8;

    TAddressRole Role = arNone;
    TAddressDigits Digits = adDigitByDigit;
    TAddressHyphen Hyphen = ahDash;
    // 枠も印刷する: the postal code boxes are printed too, for plain paper.
    bool PrintBoxes = false;
    // 敬称 of a 氏名 or 連名 field.
    QString Honorific = QStringLiteral("様");

    bool operator==(const TAddressSettings&) const = default;
    bool IsDefault() const { return *this == TAddressSettings{}; }
    bool IsPostal() const { return Role == arPostalRecipient || Role == arPostalSender; }
    bool IsName() const { return Role == arName || Role == arJointName; }
    // Whether a honorific may be kept: at most kMaxHonorific characters of
    // text on one line.
    static bool HonorificAllowed(const QString& text);
};

// The rules of Japanese addresses a field follows while it draws a record.
// They belong with the record files (src/merge), which the objects may not
// use; a record source hands them over with its records.
class TAddressRules {
public:
    virtual ~TAddressRules() = default;
    // The address for vertical writing: kanji numerals, 「－」 or 「の」.
    virtual QString Vertical(const QString& address, TAddressDigits digits,
                             TAddressHyphen hyphen) const = 0;
    // The address in at most `maxLines` lines of `maxChars` characters,
    // broken where an address reader expects it; a last line longer than
    // `maxChars` says the address does not fit.
    virtual QStringList Break(const QString& address, int maxChars, int maxLines) const = 0;
    // The 7 digits of a postal code, or nothing.
    virtual std::optional<QString> PostalDigits(const QString& text) const = 0;
    // The data of Japan Post's customer barcode; empty with the reason in
    // `why` when it cannot be made.
    virtual QString CustomerBarcode(const QString& postal, const QString& address1,
                                    const QString& address2, QString* why) const = 0;
};

// What a field on the address side needs of the record besides its own
// value: looked up in the same record at every draw, never kept in the
// document.
struct TAddressRecord {
    const TAddressRules* Rules = nullptr;
    // The 氏名 field's family name: a 連名 field leaves its room empty so
    // its given name stands under the first one's.
    QString Family;
    // The longest given name of the 氏名 and 連名 fields, so every 様
    // stands at the same place.
    int GivenLength = 0;
    // The customer barcode's data, or why there is none.
    QString BarcodeData, BarcodeProblem;
};
