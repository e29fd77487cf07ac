#include "document/AddressRecord.h"

#include "document/DocumentCore.h"
#include "document/RecordSource.h"
#include "document/SenderLookup.h"
#include "objects/Fonts.h"
#include "objects/PriField.h"

#include <QRawFont>
#include <algorithm>

namespace {

std::vector<const TPriField*> addressFields(const std::vector<std::unique_ptr<TPriBase>>& objects) {
    std::vector<const TPriField*> out;
    for (const auto& o : objects)
        if (const auto* f = dynamic_cast<const TPriField*>(o.get());
            f && f->AddressRole() != arNone)
            out.push_back(f);
    return out;
}

// The characters of a text that a font has no glyph for, each once.
QString missingCharacters(const QString& text, const TFont& font) {
    const QRawFont raw = QRawFont::fromFont(documentFont(font.Name, 32, font.Bold, font.Italic));
    QString missing;
    const std::u32string u = TextMeasure::toU32(text);
    for (char32_t c : u) {
        if (c == U'\r' || c == U'\n' || c == U' ' || c == 0x3000) continue;
        if (raw.isValid() && raw.supportsCharacter(uint(c))) continue;
        const QString one = TextMeasure::fromU32(std::u32string_view(&c, 1));
        if (!missing.contains(one)) missing += one;
    }
    return missing;
}

} // namespace

TAddressRecord AddressRecordOf(const std::vector<std::unique_ptr<TPriBase>>& objects,
                               const TRecordSource* source, int record) {
    TAddressRecord out;
    if (!source) return out;
    out.Rules = source->AddressRules();
    const TPriField *postal = nullptr, *name = nullptr;
    std::vector<const TPriField*> addresses;
    bool barcode = false;
    for (const TPriField* f : addressFields(objects)) {
        switch (f->AddressRole()) {
        case arPostalRecipient:
            if (!postal) postal = f;
            break;
        case arAddress:
            if (f->CategoryNum() >= 0 && addresses.size() < 2) addresses.push_back(f);
            break;
        case arName:
            if (!name) name = f;
            [[fallthrough]];
        case arJointName: {
            const auto [family, given] = TPriField::SplitName(FieldValue(*f, source, record, {}));
            const QString g = f->AddressRole() == arJointName && given.isEmpty() ? family : given;
            out.GivenLength = std::max(out.GivenLength, int(g.size()));
            break;
        }
        case arCustomerBarcode:
            barcode = true;
            break;
        default:
            break;
        }
    }
    if (name) out.Family = TPriField::SplitName(FieldValue(*name, source, record, {})).first;
    if (barcode && out.Rules) {
        const QString code = postal ? FieldValue(*postal, source, record, {}) : QString();
        const QString a1 =
            addresses.size() > 0 ? FieldValue(*addresses[0], source, record, {}) : QString();
        const QString a2 =
            addresses.size() > 1 ? FieldValue(*addresses[1], source, record, {}) : QString();
        out.BarcodeData = out.Rules->CustomerBarcode(code, a1, a2, &out.BarcodeProblem);
    }
    return out;
}

QStringList AddressProblems(const DocumentCore& doc, const TRecordSource& source, int record) {
    QStringList problems;
    const std::vector<const TPriField*> fields = addressFields(doc.ObjectList());
    if (fields.empty()) return problems;
    const TAddressRecord address = AddressRecordOf(doc.ObjectList(), &source, record);
    for (const TPriField* f : fields) {
        // The sender comes from the settings, the same on every card: one
        // not set is no record's problem.
        const QString value = FieldValue(*f, &source, record, doc.SenderLookup());
        if (sender::IsSenderCategory(f->CategoryNum()) && value.trimmed().isEmpty()) continue;
        const QString name = f->CategoryName();
        const std::unique_ptr<TPriBase> made = f->Clone();
        auto& copy = static_cast<TPriField&>(*made);
        copy.SetAddressRecord(address);
        copy.SetRecordText(value, record + 1, source.RecordCount());
        switch (f->AddressRole()) {
        case arPostalRecipient:
        case arPostalSender:
            if (value.trimmed().isEmpty())
                problems << QStringLiteral("%1がありません").arg(name);
            else if (copy.PostalCode().isEmpty())
                problems << QStringLiteral("%1が7桁の数字ではありません: %2").arg(name, value);
            break;
        case arCustomerBarcode:
            if (!address.BarcodeProblem.isEmpty())
                problems << QStringLiteral("カスタマバーコードを印刷できません: %1")
                                .arg(address.BarcodeProblem);
            break;
        default:
            if (!copy.AddressFits())
                problems << QStringLiteral("%1が長すぎて枠に収まりません").arg(name);
            break;
        }
        if (f->AddressRole() == arCustomerBarcode) continue;
        if (const QString missing = missingCharacters(copy.DataString(), f->Font());
            !missing.isEmpty())
            problems << QStringLiteral("%1にフォントにない文字があります: %2").arg(name, missing);
    }
    return problems;
}
