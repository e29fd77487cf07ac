#include "merge/AddressColumns.h"

#include "document/DocumentCore.h"
#include "objects/PriField.h"

namespace {

struct Known {
    TAddressCategory category;
    // Column names that stand for it, best first. The first is the name
    // itself; the vCard reader's column names are among them.
    QStringList names;
};

const std::vector<Known>& known() {
    static const std::vector<Known> list = {
        {{-6, QStringLiteral("郵便番号")},
         {QStringLiteral("郵便番号"), QStringLiteral("〒"), QStringLiteral("自宅郵便番号"),
          QStringLiteral("郵便"), QStringLiteral("postalcode"), QStringLiteral("zip"),
          QStringLiteral("zipcode"), QStringLiteral("勤務先郵便番号")}},
        {{-9, QStringLiteral("住所1")},
         {QStringLiteral("住所1"), QStringLiteral("住所"), QStringLiteral("自宅住所1"),
          QStringLiteral("自宅住所"), QStringLiteral("address"), QStringLiteral("address1"),
          QStringLiteral("勤務先住所1")}},
        {{-10, QStringLiteral("住所2")},
         {QStringLiteral("住所2"), QStringLiteral("自宅住所2"), QStringLiteral("建物名"),
          QStringLiteral("address2"), QStringLiteral("勤務先住所2")}},
        {{-55, QStringLiteral("会社名")},
         {QStringLiteral("会社名"), QStringLiteral("会社"), QStringLiteral("勤務先"),
          QStringLiteral("company"), QStringLiteral("organization")}},
        {{-51, QStringLiteral("所属")},
         {QStringLiteral("所属"), QStringLiteral("部署"), QStringLiteral("department")}},
        {{-52, QStringLiteral("役職")}, {QStringLiteral("役職"), QStringLiteral("title")}},
        // The 氏名 field of an address side takes 「苗字 名前」 from one column.
        {{-70, QStringLiteral("氏名")},
         {QStringLiteral("氏名"), QStringLiteral("表示名"), QStringLiteral("宛名"),
          QStringLiteral("name"), QStringLiteral("fullname")}},
        {{-1, QStringLiteral("苗字")},
         {QStringLiteral("苗字"), QStringLiteral("姓"), QStringLiteral("名字"),
          QStringLiteral("氏"), QStringLiteral("lastname"), QStringLiteral("familyname"),
          // A book with one column for the whole name prints it here.
          QStringLiteral("氏名")}},
        {{-2, QStringLiteral("名前")},
         {QStringLiteral("名前"), QStringLiteral("名"), QStringLiteral("firstname"),
          QStringLiteral("givenname")}},
        {{-23, QStringLiteral("連名1")}, {QStringLiteral("連名1"), QStringLiteral("連名")}},
        {{-29, QStringLiteral("連名2")}, {QStringLiteral("連名2")}},
        {{-35, QStringLiteral("連名3")}, {QStringLiteral("連名3")}},
        {{-41, QStringLiteral("連名4")}, {QStringLiteral("連名4")}},
        {{-47, QStringLiteral("連名5")}, {QStringLiteral("連名5")}},
    };
    return list;
}

// 「 住所 １」 and 「住所1」 are one name; so are "Last Name" and "lastname".
QString comparable(const QString& name) {
    QString s = name.normalized(QString::NormalizationForm_KC).toLower();
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('\t'));
    s.remove(QLatin1Char('_'));
    s.remove(QLatin1Char('-'));
    return s;
}

} // namespace

const std::vector<TAddressCategory>& AddressCategories() {
    static const std::vector<TAddressCategory> list = [] {
        std::vector<TAddressCategory> out;
        for (const Known& k : known())
            out.push_back(k.category);
        return out;
    }();
    return list;
}

int AddressCategoryOf(const TPriField& field) {
    // The sender's postal code comes from the settings and the customer
    // barcode from the recipient's postal code and address fields: no
    // column of their own to choose.
    if (field.AddressRole() == arPostalSender || field.AddressRole() == arCustomerBarcode) return 0;
    for (const TAddressCategory& c : AddressCategories())
        if (field.CategoryNum() == c.Category) return c.Category;
    // Bound to a column, the field keeps its category's name (the mapping
    // leaves it so), which is how it is found again.
    if (field.CategoryNum() >= 0 && !field.ColumnNameShown())
        for (const TAddressCategory& c : AddressCategories())
            if (field.CategoryName() == c.Name) return c.Category;
    return 0;
}

std::vector<int> AddressCategoriesUsed(const DocumentCore& doc) {
    std::vector<int> used;
    for (const TAddressCategory& c : AddressCategories())
        for (const auto& o : doc.ObjectList()) {
            const auto* f = dynamic_cast<const TPriField*>(o.get());
            if (f && AddressCategoryOf(*f) == c.Category) {
                used.push_back(c.Category);
                break;
            }
        }
    return used;
}

int PresetAddressColumn(int category, const QStringList& columnNames) {
    for (const Known& k : known()) {
        if (k.category.Category != category) continue;
        for (const QString& name : k.names)
            for (int c = 0; c < columnNames.size(); ++c)
                if (comparable(columnNames[c]) == comparable(name)) return c;
        return -1;
    }
    return -1;
}

std::map<int, int> CurrentAddressColumns(const DocumentCore& doc) {
    std::map<int, int> out;
    for (const int category : AddressCategoriesUsed(doc)) {
        int column = -1;
        for (const auto& o : doc.ObjectList()) {
            const auto* f = dynamic_cast<const TPriField*>(o.get());
            if (f && AddressCategoryOf(*f) == category && f->CategoryNum() >= 0) {
                column = f->CategoryNum();
                break;
            }
        }
        out[category] = column;
    }
    return out;
}
