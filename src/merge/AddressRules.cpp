#include "merge/AddressRules.h"

#include "merge/AddressText.h"
#include "merge/CustomerBarcode.h"

namespace {

class Rules final : public TAddressRules {
public:
    QString Vertical(const QString& address, TAddressDigits digits,
                     TAddressHyphen hyphen) const override {
        return VerticalAddress(address, {digits == adPositional, hyphen == ahNo});
    }
    QStringList Break(const QString& address, int maxChars, int maxLines) const override {
        return BreakAddress(address, maxChars, maxLines);
    }
    std::optional<QString> PostalDigits(const QString& text) const override {
        return ::PostalDigits(text);
    }
    QString CustomerBarcode(const QString& postal, const QString& address1, const QString& address2,
                            QString* why) const override {
        const TCustomerBarcodeData data = CustomerBarcodeData(postal, address1, address2);
        if (why) *why = data.Ok() ? QString() : data.Error;
        return data.Ok() ? data.Data : QString();
    }
};

} // namespace

const TAddressRules& RecordAddressRules() {
    static const Rules rules;
    return rules;
}
