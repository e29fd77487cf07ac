#pragma once

// The data of Japan Post's customer barcode (郵便カスタマバーコード): the
// postal code and the 住所表示番号 taken from the address, in the form
// libzint's BARCODE_JAPANPOST encodes.

#include <QString>

struct TCustomerBarcodeData {
    enum class TProblem { None, NoPostalCode, BadPostalCode };

    // The 7 digits of the postal code and the 住所表示番号, cut to what the
    // symbol holds. Empty when the barcode cannot be made.
    QString Data;
    // The 住所表示番号 as the rule takes it from the address, before any
    // cutting (what a user may be shown).
    QString AddressNumber;
    TProblem Problem = TProblem::None;
    // Why there is no barcode, in the words of the print preview's list;
    // empty when there is one.
    QString Error;

    bool Ok() const { return Problem == TProblem::None; }
};

// The barcode data for a postal code and an address given in one or two
// parts (the second one usually the building). Fails for a postal code
// that is empty or not exactly 7 digits (see PostalDigits()).
TCustomerBarcodeData CustomerBarcodeData(const QString& postalCode, const QString& address1,
                                         const QString& address2 = {});

// The 住所表示番号 of an address by Japan Post's rule: half-width digits,
// upper-case letters and hyphens (「3-30-8-403」, 「6-7LB106」). Numbers of
// the town's name before the house number (「北六条」, 「北4条」) are left
// out, as they belong to the part the postal code stands for.
QString AddressDisplayNumber(const QString& address);

// How many symbol characters of Japan Post's customer barcode a
// 住所表示番号 takes: a letter is a control code and a digit, two.
int CustomerBarcodeWidth(const QString& addressNumber);
