#include "document/TextSettingsBlock.h"

#include "document/PriPaper.h"
#include "objects/PriField.h"
#include "objects/PriImage.h"
#include "objects/PriLabel.h"
#include "platform/BinaryStream.h"

#include <optional>
#include <utility>

namespace textsettings {

namespace {

struct Entry {
    int32_t list, index, kinsoku, longSpace, longKana;
};

bool isDefault(const TPriLabel& l) {
    return !l.KinsokuCheck() && l.LongSpace() == lsNormal && !l.LongKanaCheck();
}

struct DecimalEntry {
    int32_t list, index, deleteZeros, addZeros;
};

// A list index and object index that name an object of type T, or null.
template <typename T>
T* named(const std::vector<std::vector<TPriBase*>>& lists, int32_t list, int32_t index) {
    if (list < 0 || size_t(list) >= lists.size() || index < 0 ||
        size_t(index) >= lists[size_t(list)].size())
        return nullptr;
    return dynamic_cast<T*>(lists[size_t(list)][size_t(index)]);
}

void writeSection(BinaryWriter& body, int32_t kind, const BinaryWriter& section) {
    body.writeI32(kind);
    body.writeI64(section.size());
    body.writeBytes(section.buffer());
}

std::vector<DecimalEntry> readDecimals(BinaryReader& section,
                                       const std::vector<std::vector<TPriBase*>>& lists) {
    const int32_t count = section.readI32();
    if (count < 0 || count > section.remaining() / 16)
        throw EBadBlock(QStringLiteral("the text settings block has a bad entry count"));
    std::vector<DecimalEntry> entries;
    entries.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        DecimalEntry e{};
        e.list = section.readI32();
        e.index = section.readI32();
        e.deleteZeros = section.readI32();
        e.addZeros = section.readI32();
        if (!named<TPriField>(lists, e.list, e.index))
            throw EBadBlock(
                QStringLiteral("the text settings block names an object that is not a field"));
        if ((e.deleteZeros != 0 && e.deleteZeros != 1) || (e.addZeros != 0 && e.addZeros != 1))
            throw EBadBlock(QStringLiteral("the text settings block has a bad value"));
        entries.push_back(e);
    }
    return entries;
}

struct BarcodeEntry {
    int32_t list, index, moduleUm, magnification;
};

std::vector<BarcodeEntry> readBarcodeSizes(BinaryReader& section,
                                           const std::vector<std::vector<TPriBase*>>& lists) {
    const int32_t count = section.readI32();
    if (count < 0 || count > section.remaining() / 16)
        throw EBadBlock(QStringLiteral("the text settings block has a bad entry count"));
    std::vector<BarcodeEntry> entries;
    entries.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        BarcodeEntry e{};
        e.list = section.readI32();
        e.index = section.readI32();
        e.moduleUm = section.readI32();
        e.magnification = section.readI32();
        if (!named<TPriField>(lists, e.list, e.index))
            throw EBadBlock(
                QStringLiteral("the text settings block names an object that is not a field"));
        const bool moduleOk = e.moduleUm == 0 || (e.moduleUm >= TPriField::kMinModuleUm &&
                                                  e.moduleUm <= TPriField::kMaxModuleUm);
        const bool magnificationOk =
            e.magnification == 0 || (e.magnification >= TPriField::kMinMagnification &&
                                     e.magnification <= TPriField::kMaxMagnification);
        if (!moduleOk || !magnificationOk || (e.moduleUm == 0 && e.magnification == 0))
            throw EBadBlock(QStringLiteral("the text settings block has a bad barcode size"));
        entries.push_back(e);
    }
    return entries;
}

struct BarcodeSettingsEntry {
    int32_t list, index, kind, check, text;
};

std::vector<BarcodeSettingsEntry>
readBarcodeSettings(BinaryReader& section, const std::vector<std::vector<TPriBase*>>& lists) {
    const int32_t count = section.readI32();
    if (count < 0 || count > section.remaining() / 20)
        throw EBadBlock(QStringLiteral("the text settings block has a bad entry count"));
    std::vector<BarcodeSettingsEntry> entries;
    entries.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        BarcodeSettingsEntry e{};
        for (int32_t* v : {&e.list, &e.index, &e.kind, &e.check, &e.text})
            *v = section.readI32();
        if (!named<TPriField>(lists, e.list, e.index))
            throw EBadBlock(
                QStringLiteral("the text settings block names an object that is not a field"));
        if (e.kind <= bkNone || e.kind >= kBarcodeKindCount || (e.check != 0 && e.check != 1) ||
            (e.text != 0 && e.text != 1))
            throw EBadBlock(QStringLiteral("the text settings block has bad barcode settings"));
        entries.push_back(e);
    }
    return entries;
}

struct AddressEntry {
    int32_t list, index;
    TAddressSettings settings;
};

void writeAddress(BinaryWriter& section, const AddressEntry& e) {
    const TAddressSettings& a = e.settings;
    for (int32_t v : {e.list, e.index, int32_t(a.Role), int32_t(a.Digits), int32_t(a.Hyphen),
                      a.PrintBoxes ? 1 : 0, int32_t(a.Honorific.size())})
        section.writeI32(v);
    for (QChar c : a.Honorific)
        section.writeI32(c.unicode());
}

std::vector<AddressEntry> readAddressSettings(BinaryReader& section,
                                              const std::vector<std::vector<TPriBase*>>& lists) {
    const int32_t count = section.readI32();
    // At least seven values an entry.
    if (count < 0 || count > section.remaining() / 28)
        throw EBadBlock(QStringLiteral("the text settings block has a bad entry count"));
    std::vector<AddressEntry> entries;
    entries.reserve(size_t(count));
    const auto bad = [] {
        return EBadBlock(QStringLiteral("the text settings block has bad address settings"));
    };
    for (int32_t i = 0; i < count; ++i) {
        AddressEntry e{};
        int32_t role, digits, hyphen, boxes, length;
        for (int32_t* v : {&e.list, &e.index, &role, &digits, &hyphen, &boxes, &length})
            *v = section.readI32();
        if (!named<TPriField>(lists, e.list, e.index))
            throw EBadBlock(
                QStringLiteral("the text settings block names an object that is not a field"));
        if (role < 0 || role >= kAddressRoleCount || digits < 0 || digits >= kAddressDigitsCount ||
            hyphen < 0 || hyphen >= kAddressHyphenCount || (boxes != 0 && boxes != 1) ||
            length < 0 || length > TAddressSettings::kMaxHonorific)
            throw bad();
        QString honorific;
        for (int32_t k = 0; k < length; ++k) {
            const int32_t c = section.readI32();
            if (c <= 0 || c > 0xFFFF) throw bad();
            honorific += QChar(char16_t(c));
        }
        if (!TAddressSettings::HonorificAllowed(honorific)) throw bad();
        e.settings = {static_cast<TAddressRole>(role), static_cast<TAddressDigits>(digits),
                      static_cast<TAddressHyphen>(hyphen), boxes == 1, honorific};
        entries.push_back(e);
    }
    return entries;
}

void writeExactSheet(BinaryWriter& section, const TExactLayout& e) {
    for (int64_t v : {e.SheetWidth, e.SheetHeight, e.Left, e.Top, e.CellWidth, e.CellHeight,
                      e.PitchX, e.PitchY})
        section.writeI64(v);
}

TExactLayout readExactSheet(BinaryReader& section, const TPriPaper& paper) {
    TExactLayout e;
    for (int64_t* v : {&e.SheetWidth, &e.SheetHeight, &e.Left, &e.Top, &e.CellWidth, &e.CellHeight,
                       &e.PitchX, &e.PitchY})
        *v = section.readI64();
    // The tenths of the paper block are what every other reader prints
    // from: figures that would put the cells elsewhere are damage, not a
    // finer truth.
    TPriPaper check;
    check.Assign(paper);
    if (!check.SetExact(e))
        throw EBadBlock(QStringLiteral("the exact sheet layout is not a grid on the paper"));
    for (int p = 0; p < TPriPaper::kPropertyCount; ++p)
        if (check.Get(p) != paper.Get(p))
            throw EBadBlock(QStringLiteral("the exact sheet layout does not match the paper's %1")
                                .arg(QLatin1String(TPriPaper::PropertyName(p))));
    return e;
}

struct RecordHeaderSection {
    int32_t flags = 0;
    std::vector<TPriField*> columnNames;
};

RecordHeaderSection readRecordHeader(BinaryReader& section,
                                     const std::vector<std::vector<TPriBase*>>& lists) {
    RecordHeaderSection out;
    out.flags = section.readI32();
    if (out.flags & ~kRecordHeaderFlag)
        throw EBadBlock(QStringLiteral("the record settings section has unknown flags"));
    const int32_t count = section.readI32();
    if (count < 0 || count > section.remaining() / 8)
        throw EBadBlock(QStringLiteral("the record settings section has a bad entry count"));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t list = section.readI32(), index = section.readI32();
        TPriField* f = named<TPriField>(lists, list, index);
        if (!f)
            throw EBadBlock(
                QStringLiteral("the record settings section names an object that is not a field"));
        out.columnNames.push_back(f);
    }
    return out;
}

void writeName(BinaryWriter& s, const QString& name) {
    s.writeRawString(name.toUtf8());
}

QString readName(BinaryReader& s) {
    const int32_t n = s.readI32();
    if (n < 0 || n > kMaxPathBytes)
        throw EBadBlock(QStringLiteral("the monthly pictures block has a bad name length"));
    const QByteArray bytes = s.readBytes(n);
    QString name = QString::fromUtf8(bytes);
    if (name.toUtf8() != bytes || name.contains(QChar(0)))
        throw EBadBlock(QStringLiteral("the monthly pictures block has a name that is not text"));
    return name;
}

void writeMonthly(BinaryWriter& s, const std::vector<std::vector<TPriBase*>>& lists) {
    BinaryWriter body;
    int32_t count = 0;
    for (size_t li = 0; li < lists.size(); ++li)
        for (size_t i = 0; i < lists[li].size(); ++i) {
            const auto* p = dynamic_cast<const TPriImage*>(lists[li][i]);
            if (!p || !p->MonthlyCheck()) continue;
            ++count;
            body.writeI32(int32_t(li));
            body.writeI32(int32_t(i));
            writeName(body, p->MonthlyFolder().left(kMaxPathBytes / 4));
            const QStringList files = p->MonthlyPictures().mid(0, kMaxMonthlyPictures);
            body.writeI32(int32_t(files.size()));
            for (const QString& f : files) writeName(body, f.left(kMaxPathBytes / 4));
        }
    if (count == 0) return;
    BinaryWriter whole;
    whole.writeI32(count);
    whole.writeBytes(body.buffer());
    s.writeI32(kMonthlyTag);
    s.writeI32(kMonthlyVersion);
    s.writeI64(whole.size());
    s.writeBytes(whole.buffer());
}

struct MonthlyEntry {
    TPriImage* picture;
    QString folder;
    QStringList files;
};

void readMonthly(BinaryReader& s, const std::vector<std::vector<TPriBase*>>& lists) {
    const int32_t version = s.readI32();
    BinaryReader body = s.sub(s.readI64());
    if (version != kMonthlyVersion) return;
    const int32_t count = body.readI32();
    // Each entry takes at least four 32-bit values.
    if (count < 0 || count > body.remaining() / 16)
        throw EBadBlock(QStringLiteral("the monthly pictures block has a bad entry count"));
    std::vector<MonthlyEntry> entries;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t list = body.readI32(), index = body.readI32();
        TPriImage* picture = nullptr;
        if (list >= 0 && size_t(list) < lists.size() && index >= 0 &&
            size_t(index) < lists[size_t(list)].size())
            picture = dynamic_cast<TPriImage*>(lists[size_t(list)][size_t(index)]);
        if (!picture)
            throw EBadBlock(
                QStringLiteral("the monthly pictures block names an object that is not a picture"));
        MonthlyEntry e{picture, readName(body), {}};
        const int32_t files = body.readI32();
        if (files < 0 || files > kMaxMonthlyPictures)
            throw EBadBlock(QStringLiteral("the monthly pictures block has a bad picture count"));
        for (int32_t f = 0; f < files; ++f) e.files << readName(body);
        entries.push_back(std::move(e));
    }
    for (const MonthlyEntry& e : entries) {
        e.picture->SetMonthlyCheck(true);
        e.picture->SetMonthlyFolder(e.folder);
        e.picture->SetMonthlyPictures(e.files);
    }
}

void writeText(BinaryWriter& s, const std::vector<std::vector<TPriBase*>>& lists,
               const TPriPaper* paper, const TDocumentSettings* settings);
void readText(BinaryReader& s, const std::vector<std::vector<TPriBase*>>& lists, TPriPaper* paper,
              TDocumentSettings* settings);

} // namespace

void write(BinaryWriter& s, const std::vector<std::vector<TPriBase*>>& lists,
           const TPriPaper* paper, const TDocumentSettings* settings) {
    writeText(s, lists, paper, settings);
    writeMonthly(s, lists);
}

void read(BinaryReader& s, const std::vector<std::vector<TPriBase*>>& lists, TPriPaper* paper,
          TDocumentSettings* settings) {
    try {
        while (s.remaining() >= 4) {
            const qsizetype start = s.pos();
            const int32_t tag = s.readI32();
            if (tag == kTag) {
                readText(s, lists, paper, settings);
            } else if (tag == kMonthlyTag) {
                readMonthly(s, lists);
            } else {
                s.seek(start);
                return;
            }
        }
    } catch (const EBadBlock&) {
        throw;
    } catch (const Exception& e) {
        throw EBadBlock(QStringLiteral("an extension block is cut short: %1").arg(e.message()));
    }
}

namespace {

void writeText(BinaryWriter& s, const std::vector<std::vector<TPriBase*>>& lists,
               const TPriPaper* paper, const TDocumentSettings* settings) {
    std::vector<Entry> entries;
    for (size_t li = 0; li < lists.size(); ++li)
        for (size_t i = 0; i < lists[li].size(); ++i) {
            const auto* l = dynamic_cast<const TPriLabel*>(lists[li][i]);
            if (!l || isDefault(*l)) continue;
            entries.push_back({int32_t(li), int32_t(i), l->KinsokuCheck() ? 1 : 0,
                               int32_t(l->LongSpace()), l->LongKanaCheck() ? 1 : 0});
        }
    std::vector<DecimalEntry> decimals;
    for (size_t li = 0; li < lists.size(); ++li)
        for (size_t i = 0; i < lists[li].size(); ++i) {
            const auto* f = dynamic_cast<const TPriField*>(lists[li][i]);
            if (!f) continue;
            const TFieldPlusStyle& st = f->FieldPStyle();
            if (!st.DecimalDeleteCheck && !st.DecimalZeroAddCheck) continue;
            decimals.push_back({int32_t(li), int32_t(i), st.DecimalDeleteCheck ? 1 : 0,
                                st.DecimalZeroAddCheck ? 1 : 0});
        }
    std::vector<BarcodeEntry> barcodes;
    for (size_t li = 0; li < lists.size(); ++li)
        for (size_t i = 0; i < lists[li].size(); ++i) {
            const auto* f = dynamic_cast<const TPriField*>(lists[li][i]);
            if (!f || (f->BarcodeModuleUm() == 0 && f->BarcodeMagnification() == 0)) continue;
            barcodes.push_back(
                {int32_t(li), int32_t(i), f->BarcodeModuleUm(), f->BarcodeMagnification()});
        }
    std::vector<BarcodeSettingsEntry> barcodeSettings;
    for (size_t li = 0; li < lists.size(); ++li)
        for (size_t i = 0; i < lists[li].size(); ++i) {
            const auto* f = dynamic_cast<const TPriField*>(lists[li][i]);
            if (!f || !f->HasBarcodeSettings()) continue;
            barcodeSettings.push_back({int32_t(li), int32_t(i), int32_t(f->BarcodeKind()),
                                       f->BarcodeCheck() ? 1 : 0, f->BarcodeText() ? 1 : 0});
        }
    std::vector<AddressEntry> addresses;
    for (size_t li = 0; li < lists.size(); ++li)
        for (size_t i = 0; i < lists[li].size(); ++i) {
            const auto* f = dynamic_cast<const TPriField*>(lists[li][i]);
            if (!f || f->AddressSettings().IsDefault()) continue;
            addresses.push_back({int32_t(li), int32_t(i), f->AddressSettings()});
        }
    const bool exact = paper && paper->Exact();
    const int32_t recordFlags = settings && settings->RecordHeader ? kRecordHeaderFlag : 0;
    std::vector<std::pair<int32_t, int32_t>> columnNames;
    for (size_t li = 0; li < lists.size(); ++li)
        for (size_t i = 0; i < lists[li].size(); ++i) {
            const auto* f = dynamic_cast<const TPriField*>(lists[li][i]);
            if (f && f->ColumnNameShown()) columnNames.emplace_back(int32_t(li), int32_t(i));
        }
    const bool record = recordFlags != 0 || !columnNames.empty();
    if (entries.empty() && decimals.empty() && barcodes.empty() && barcodeSettings.empty() &&
        addresses.empty() && !exact && !record)
        return;
    BinaryWriter body;
    body.writeI32(int32_t(entries.size()));
    for (const Entry& e : entries)
        for (int32_t v : {e.list, e.index, e.kinsoku, e.longSpace, e.longKana}) body.writeI32(v);
    if (!decimals.empty()) {
        BinaryWriter section;
        section.writeI32(int32_t(decimals.size()));
        for (const DecimalEntry& e : decimals)
            for (int32_t v : {e.list, e.index, e.deleteZeros, e.addZeros}) section.writeI32(v);
        writeSection(body, kSectionFieldDecimals, section);
    }
    if (!barcodes.empty()) {
        BinaryWriter section;
        section.writeI32(int32_t(barcodes.size()));
        for (const BarcodeEntry& e : barcodes)
            for (int32_t v : {e.list, e.index, e.moduleUm, e.magnification}) section.writeI32(v);
        writeSection(body, kSectionBarcodeSize, section);
    }
    if (!barcodeSettings.empty()) {
        BinaryWriter section;
        section.writeI32(int32_t(barcodeSettings.size()));
        for (const BarcodeSettingsEntry& e : barcodeSettings)
            for (int32_t v : {e.list, e.index, e.kind, e.check, e.text})
                section.writeI32(v);
        writeSection(body, kSectionBarcodeSettings, section);
    }
    if (!addresses.empty()) {
        BinaryWriter section;
        section.writeI32(int32_t(addresses.size()));
        for (const AddressEntry& e : addresses)
            writeAddress(section, e);
        writeSection(body, kSectionAddressSettings, section);
    }
    if (exact) {
        BinaryWriter section;
        writeExactSheet(section, *paper->Exact());
        writeSection(body, kSectionExactSheet, section);
    }
    if (record) {
        BinaryWriter section;
        section.writeI32(recordFlags);
        section.writeI32(int32_t(columnNames.size()));
        for (const auto& [list, index] : columnNames) {
            section.writeI32(list);
            section.writeI32(index);
        }
        writeSection(body, kSectionRecordHeader, section);
    }
    s.writeI32(kTag);
    s.writeI32(kVersion);
    s.writeI64(body.size());
    s.writeBytes(body.buffer());
}

void readText(BinaryReader& s, const std::vector<std::vector<TPriBase*>>& lists, TPriPaper* paper,
              TDocumentSettings* settings) {
    try {
        const int32_t version = s.readI32();
        BinaryReader body = s.sub(s.readI64());
        if (version != kVersion) return;
        const int32_t count = body.readI32();
        // Five values per entry: a count the block cannot hold is damage,
        // not a reason to reserve memory.
        if (count < 0 || count > body.remaining() / 20)
            throw EBadBlock(QStringLiteral("the text settings block has a bad entry count"));
        std::vector<Entry> entries;
        entries.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i) {
            Entry e{};
            e.list = body.readI32();
            e.index = body.readI32();
            e.kinsoku = body.readI32();
            e.longSpace = body.readI32();
            e.longKana = body.readI32();
            if (!named<TPriLabel>(lists, e.list, e.index))
                throw EBadBlock(
                    QStringLiteral("the text settings block names an object that is not a text"));
            if ((e.kinsoku != 0 && e.kinsoku != 1) || e.longSpace < lsNormal ||
                e.longSpace > lsWide || (e.longKana != 0 && e.longKana != 1))
                throw EBadBlock(QStringLiteral("the text settings block has a bad value"));
            entries.push_back(e);
        }
        std::vector<DecimalEntry> decimals;
        std::vector<BarcodeEntry> barcodes;
        std::vector<BarcodeSettingsEntry> barcodeSettings;
        std::vector<AddressEntry> addresses;
        std::optional<TExactLayout> exact;
        std::optional<RecordHeaderSection> record;
        while (!body.atEnd()) {
            const int32_t kind = body.readI32();
            BinaryReader section = body.sub(body.readI64());
            if (kind == kSectionFieldDecimals) {
                std::vector<DecimalEntry> more = readDecimals(section, lists);
                decimals.insert(decimals.end(), more.begin(), more.end());
            } else if (kind == kSectionBarcodeSize) {
                std::vector<BarcodeEntry> more = readBarcodeSizes(section, lists);
                barcodes.insert(barcodes.end(), more.begin(), more.end());
            } else if (kind == kSectionBarcodeSettings) {
                std::vector<BarcodeSettingsEntry> more = readBarcodeSettings(section, lists);
                barcodeSettings.insert(barcodeSettings.end(), more.begin(), more.end());
            } else if (kind == kSectionAddressSettings) {
                std::vector<AddressEntry> more = readAddressSettings(section, lists);
                addresses.insert(addresses.end(), more.begin(), more.end());
            } else if (kind == kSectionExactSheet && paper) {
                if (exact) throw EBadBlock(QStringLiteral("the exact sheet layout is given twice"));
                exact = readExactSheet(section, *paper);
            } else if (kind == kSectionRecordHeader) {
                if (record) throw EBadBlock(QStringLiteral("the record settings are given twice"));
                record = readRecordHeader(section, lists);
            }
        }
        // Applied only once the whole block has been read.
        for (const Entry& e : entries) {
            auto* l = static_cast<TPriLabel*>(lists[size_t(e.list)][size_t(e.index)]);
            l->SetKinsokuCheck(e.kinsoku == 1);
            l->SetLongSpace(static_cast<TLongSpace>(e.longSpace));
            l->SetLongKanaCheck(e.longKana == 1);
        }
        for (const DecimalEntry& e : decimals) {
            TFieldPlusStyle& st = named<TPriField>(lists, e.list, e.index)->FieldPStyle();
            st.DecimalDeleteCheck = e.deleteZeros == 1;
            st.DecimalZeroAddCheck = e.addZeros == 1;
        }
        for (const BarcodeEntry& e : barcodes) {
            TPriField* f = named<TPriField>(lists, e.list, e.index);
            f->SetBarcodeModuleUm(e.moduleUm);
            f->SetBarcodeMagnification(e.magnification);
        }
        for (const BarcodeSettingsEntry& e : barcodeSettings) {
            TPriField* f = named<TPriField>(lists, e.list, e.index);
            f->SetBarcodeSettings({static_cast<TBarcodeKind>(e.kind), e.check == 1, e.text == 1});
        }
        for (const AddressEntry& e : addresses)
            named<TPriField>(lists, e.list, e.index)->SetAddressSettings(e.settings);
        if (exact) paper->SetExact(*exact);
        if (record) {
            if (settings) settings->RecordHeader = (record->flags & kRecordHeaderFlag) != 0;
            for (TPriField* f : record->columnNames) {
                f->SetColumnNameShown(true);
                f->SetDataString(f->ShownName());
            }
        }
    } catch (const EBadBlock&) {
        throw;
    } catch (const Exception& e) {
        throw EBadBlock(QStringLiteral("the text settings block is cut short: %1").arg(e.message()));
    }
}

} // namespace

} // namespace textsettings
