#include "document/DocumentCore.h"
#include "document/commands/DocCommands.h"

#include "document/OutMessage.h"
#include "document/NamedFiles.h"
#include "document/TextSettingsBlock.h"
#include "objects/PriCarendar.h"
#include "objects/PriField.h"
#include "objects/PriImage.h"
#include "platform/AppFolder.h"
#include "platform/BinaryStream.h"
#include "platform/FileBytes.h"
#include "platform/Paths.h"
#include "platform/Limits.h"
#include "platform/OutputFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <QStringList>
#include <QFile>
#include <QFileInfo>
#include <climits>

namespace {

// Holds everything a read produces until the end marker has been seen, so a
// failed read leaves the document as it was.
struct Staged {
    TPriPaper paper;
    TPriBackImage back;
    TObjectList front;
    TObjectList backList;
    int32_t printMode = 0;
    QString mainFile;
    QString meisaiFile;
    textsettings::TDocumentSettings settings;
};

// A structural fault of the file that the reader refuses without a message
// of its own (an unknown kind tag), as opposed to a damaged file.
class EFormatError : public Exception {
public:
    using Exception::Exception;
};

const QString kVersionMessage = QStringLiteral("バージョンが異なります");
const QString kFormMessage = QStringLiteral("保存形式が異なります");

std::vector<TPriBase*> pointers(const TObjectList& list) {
    std::vector<TPriBase*> out;
    out.reserve(list.size());
    for (const auto& o : list) out.push_back(o.get());
    return out;
}

} // namespace

DocumentCore::DocumentCore() {
    stack_.setUndoLimit(kDefaultUndoLimit);
}

DocumentCore::~DocumentCore() {
    checkUnknownChanges();
    select_.clear();
    macro_.reset();
    // Nobody may hear of the steps going: whoever listens may be going too.
    stack_.blockSignals(true);
    stack_.clear();
    while (!top_.empty()) top_.pop_back();
    while (!backList_.empty()) backList_.pop_back();
}

QString DocumentCore::messageText(int number) const {
    return outMess_ ? outMess_->GetMessageText(number) : TOutMessage::FallbackText();
}

bool DocumentCore::fail(const QString& reason, bool userMessage, bool fileError) {
    lastError_ = reason;
    if (userMessage && showMessage_) showMessage_(reason);
    if (fileError && showError_) showError_(reason);
    return false;
}

QString DocumentCore::versionMessage() {
    return kVersionMessage;
}

QString DocumentCore::formMessage() {
    return kFormMessage;
}

void DocumentCore::ClearSelection() {
    for (TPriBase* o : select_) o->SetForcusCheck(false);
    select_.clear();
}

void DocumentCore::ClearObjects() {
    select_.clear();
    // The steps point at the objects: they go first.
    ClearHistory();
    TObjectList& list = ObjectList();
    while (!list.empty()) list.pop_back();
}

void DocumentCore::RenumberObjects() {
    TObjectList& list = ObjectList();
    for (size_t i = 0; i < list.size(); ++i) list[i]->SetListNum(static_cast<int>(i));
}

bool DocumentCore::IsSaveFormMember(const TPriBase& o, int saveForm) {
    if (saveForm != 1 && saveForm != 2) return true;
    const TObjectKindInfo* kind = FindObjectKind(o.ObjectNum());
    return kind && kind->savePart == saveForm;
}

void DocumentCore::SetCalendarDate(int year, int startMonth) {
    if (year == -1 || startMonth == -1) return;
    // The earliest calendar becomes startMonth / year and the others keep
    // their distance from it. A template's calendars count from month 1
    // (its first calendar is the start month); a saved document's hold real
    // months, and the same rule moves them without adding the old start on.
    // In 64 bits: a damaged month or a wild year must not overflow.
    std::optional<int64_t> earliest;
    for (auto& o : ObjectList())
        if (auto* c = dynamic_cast<TPriCarendar*>(o.get())) {
            const int64_t index = int64_t(c->Year()) * 12 + (int64_t(c->Month()) - 1);
            if (!earliest || index < *earliest) earliest = index;
        }
    const int64_t first = earliest.value_or(0);
    const int firstMonth = int(((first % 12) + 12) % 12) + 1;
    for (auto& o : ObjectList()) {
        if (auto* c = dynamic_cast<TPriCarendar*>(o.get())) {
            const int64_t index = int64_t(year) * 12 + (startMonth - 1) +
                                  (int64_t(c->Year()) * 12 + c->Month() - 1 - first);
            if (index < 0 || index / 12 > INT_MAX) continue;
            c->SetYear(int(index / 12));
            c->SetMonth(int(index % 12 + 1));
        } else if (auto* f = dynamic_cast<TPriField*>(o.get())) {
            if (f->CategoryNum() == TPriField::kYearCategory) {
                f->SetCategoryName(QString::number(year));
            } else if (f->CategoryNum() == TPriField::kMonthCategory) {
                // A month label names a month the way the calendars do: its
                // distance from the earliest calendar's month carries over
                // to the new start. The text after the number stays.
                const QString name = f->CategoryName();
                qsizetype digits = 0;
                while (digits < name.size() && name[digits].isDigit()) ++digits;
                bool ok = false;
                const int month = name.left(digits).toInt(&ok);
                if (ok && month >= 1 && month <= 12) {
                    const int distance = (month - firstMonth + 12) % 12;
                    const int m = (startMonth - 1 + distance) % 12 + 1;
                    f->SetCategoryName(QString::number(m) + name.mid(digits));
                }
            }
        }
    }
}

namespace {

// The weekday names a label may carry, each list starting on Sunday.
const std::vector<QStringList>& weekdayNames() {
    static const std::vector<QStringList> names = {
        {"日", "月", "火", "水", "木", "金", "土"},
        {"日曜", "月曜", "火曜", "水曜", "木曜", "金曜", "土曜"},
        {"日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"},
        {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"},
        {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
        {"S", "M", "T", "W", "T", "F", "S"}};
    return names;
}

// The weekday (0 Sunday) a label names, or -1.
int weekdayOf(const QString& name) {
    const QString n = name.trimmed();
    for (const QStringList& list : weekdayNames()) {
        const int i = static_cast<int>(list.indexOf(n));
        // One-letter names repeat; they cannot tell which day they are.
        if (i >= 0 && list.count(n) == 1) return i;
    }
    return -1;
}

// The distance from a point to a rectangle, 0 inside; in 0.1 mm.
double distanceTo(const TPriBase& o, double x, double y) {
    const double dx = std::max({0.0, o.MmLeft() - x, x - (o.MmLeft() + o.MmWidth())});
    const double dy = std::max({0.0, o.MmTop() - y, y - (o.MmTop() + o.MmHeight())});
    return std::hypot(dx, dy);
}

} // namespace

std::vector<TPriField*> DocumentCore::WeekdayLabels(const TPriCarendar& calendar) {
    std::vector<TPriCarendar*> calendars;
    for (auto& o : ObjectList())
        if (auto* c = dynamic_cast<TPriCarendar*>(o.get()))
            calendars.push_back(c);
    std::vector<TPriField*> out;
    for (auto& o : ObjectList()) {
        auto* f = dynamic_cast<TPriField*>(o.get());
        if (!f || f->CategoryNum() != TPriField::kWeekdayCategory) continue;
        const double x = f->MmLeft() + f->MmWidth() / 2.0, y = f->MmTop() + f->MmHeight() / 2.0;
        const TPriCarendar* nearest = nullptr;
        double best = 0;
        for (const TPriCarendar* c : calendars) {
            const double d = distanceTo(*c, x, y);
            if (!nearest || d < best) {
                nearest = c;
                best = d;
            }
        }
        if (nearest == &calendar) out.push_back(f);
    }
    return out;
}

bool DocumentCore::PlaceWeekdayLabels(const TPriCarendar& calendar) {
    std::vector<TPriField*> labels = WeekdayLabels(calendar);
    if (labels.size() != 7) return false;
    std::array<TPriField*, 7> byDay{};
    for (TPriField* f : labels) {
        const int day = weekdayOf(f->CategoryName());
        if (day < 0 || byDay[day]) return false;
        byDay[day] = f;
    }
    // The places are the labels' own, in reading order along the row (or
    // down the column when they stand one above the other).
    const auto [minX, maxX] = std::minmax_element(labels.begin(), labels.end(), [](auto* a, auto* b) {
        return a->MmLeft() < b->MmLeft();
    });
    const auto [minY, maxY] = std::minmax_element(labels.begin(), labels.end(), [](auto* a, auto* b) {
        return a->MmTop() < b->MmTop();
    });
    const bool across = (*maxX)->MmLeft() - (*minX)->MmLeft() >= (*maxY)->MmTop() - (*minY)->MmTop();
    std::vector<QPoint> places;
    for (TPriField* f : labels)
        places.emplace_back(f->MmLeft(), f->MmTop());
    std::sort(places.begin(), places.end(), [across](QPoint a, QPoint b) {
        return across ? a.x() < b.x() : a.y() < b.y();
    });
    const int first = calendar.StartYoubi() == syMon ? 1 : 0;
    bool moved = false;
    for (int day = 0; day < 7; ++day) {
        const QPoint to = places[static_cast<size_t>((day - first + 7) % 7)];
        TPriField* f = byDay[static_cast<size_t>(day)];
        if (f->MmLeft() == to.x() && f->MmTop() == to.y()) continue;
        f->SetMmLeft(to.x());
        f->SetMmTop(to.y());
        moved = true;
    }
    return moved;
}

std::unique_ptr<DocumentCore> DocumentCore::PageCopy() const {
    auto copy = std::make_unique<DocumentCore>();
    copy->paper_.Assign(paper_);
    // The pictures share their encoded bytes: no month decodes or
    // re-encodes the background.
    copy->back_.SetBackTopPicture(back_.BackTopPicture());
    copy->back_.SetBackBackPicture(back_.BackBackPicture());
    copy->back_.SetBltBackCheck(back_.BltBackCheck());
    copy->back_.SetTopBackCheck(back_.TopBackCheck());
    copy->printMode_ = printMode_;
    copy->recordMainFile_ = recordMainFile_;
    copy->recordMeisaiFile_ = recordMeisaiFile_;
    copy->recordHeader_ = recordHeader_;
    copy->tempLatePath_ = tempLatePath_;
    copy->allowedNamed_ = allowedNamed_;
    copy->defaultFont_ = defaultFont_;
    copy->outMess_ = outMess_;
    copy->pagePixelSize_ = pagePixelSize_;
    copy->StartCell = StartCell;
    auto copyList = [&copy](const TObjectList& from, TObjectList& into) {
        for (const auto& o : from) {
            auto c = o->Clone();
            c->SetBackImage(&copy->pageBitmap_);
            if (auto* cal = dynamic_cast<TPriCarendar*>(c.get())) {
                cal->SetBasePageSize(copy->pagePixelSize_);
                // A copy takes the month but not its grid of days.
                cal->SetMonth(cal->Month());
            }
            c->SetListNum(static_cast<int>(into.size()));
            into.push_back(std::move(c));
        }
    };
    copyList(top_, copy->top_);
    copyList(backList_, copy->backList_);
    copy->BltSizeCheck = bsNormal;
    const QSize area = pageBitmap_.isNull() ? QSize(1000, 700) : pageBitmap_.size();
    copy->FitToView(0, 0, area.width(), area.height());
    copy->SetVisibleRect(0, 0, copy->CanvasSize().width(), copy->CanvasSize().height());
    copy->SetPrinterFigures(printerFigures_);
    return copy;
}

TPriBase* DocumentCore::AppendObject(std::unique_ptr<TPriBase> object) {
    TObjectList& list = ObjectList();
    object->SetListNum(static_cast<int>(list.size()));
    object->SetBackImage(&pageBitmap_);
    list.push_back(std::move(object));
    return list.back().get();
}

// ------------------------------------------------------------------ reading

bool DocumentCore::MayReadNamed(const QString& path) const {
    // A document without a file names only what was given to it here and
    // now (the dialogs, the tool's own arguments); it came from nowhere.
    if (tempLatePath_.isEmpty() || namedfiles::trusted(path, tempLatePath_)) return true;
    // A folder allowed (of monthly pictures) allows the files in it.
    const QString c = namedfiles::canonical(path);
    for (const QString& a : allowedNamed_)
        if (c == a || c.startsWith(a + QLatin1Char('/'))) return true;
    return false;
}

void DocumentCore::AllowNamed(const QString& path) {
    allowedNamed_.insert(namedfiles::canonical(path));
}

bool DocumentCore::LoadTempLateFile(const QString& fileName, int saveForm) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, f.errorString()),
                    false, true);
    f.close();
    QString why;
    // Read, not mapped: the window keeps a document open for hours, and a
    // mapped file cut short meanwhile by another program would end it.
    std::shared_ptr<const FileBytes> file =
        filebytes::open(fileName, limits::kMaxDocumentFileBytes, false, &why);
    if (!file) return fail(QStringLiteral("Cannot read file %1").arg(why), false, true);
    return LoadFromFileBytes(std::move(file), saveForm);
}

void DocumentCore::readObjects(BinaryReader& s, int version, TObjectList& into) {
    const int32_t count = s.readI32();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t kind = s.readI32();
        const int64_t length = s.readI64();
        auto object = CreateObject(kind);
        if (!object)
            throw EFormatError(QStringLiteral("Unknown object kind %1 in record %2").arg(kind).arg(i));
        // The body is read through a reader of exactly its length: a kind
        // that reads less leaves the next record where it is.
        BinaryReader body = s.sub(length);
        object->LoadFromStream(body, version);
        object->SetBackImage(&pageBitmap_);
        if (auto* c = dynamic_cast<TPriCarendar*>(object.get())) {
            c->SetBasePageSize(pagePixelSize_);
            c->LoadHolidays(paths::holidayFile());
        }
        object->SetListNum(static_cast<int>(into.size()));
        into.push_back(std::move(object));
    }
}

bool DocumentCore::LoadFromBytes(QByteArrayView data, int saveForm) {
    return load(BinaryReader(data), saveForm);
}

bool DocumentCore::LoadFromFileBytes(std::shared_ptr<const FileBytes> file, int saveForm) {
    if (!file) return LoadFromBytes(QByteArrayView(), saveForm);
    const QByteArrayView data = file->bytes();
    return load(BinaryReader(data, std::move(file)), saveForm);
}

bool DocumentCore::load(BinaryReader s, int saveForm) {
    lastError_.clear();
    const QSize previousPixelSize = pagePixelSize_;
    Staged st;
    int version = 0;
    try {
        limits::PixelBudget pixels;
        if (s.readI32() != kMagic)
            return fail(QStringLiteral("Not a document file (wrong magic number)"), false, false);
        version = s.readI32();
        if (version < 1 || version > 6) return fail(kVersionMessage, true, false);
        const int32_t form = s.readI32();
        if ((form & 0xFF) != saveForm) return fail(kFormMessage, true, false);
        const int paperResult = st.paper.ReadPaperBlock(s);
        if (paperResult != 0)
            return fail(QStringLiteral("Invalid paper block (code %1)").arg(paperResult), false,
                        false);
        if (version >= 3 && s.readI32() == 1) {
            s.skip(8);
            s.skip(s.readI64());
        }
        st.printMode = s.readI32();
        st.mainFile = s.readString();
        st.meisaiFile = s.readString();
        // Calendars need the page size while their records are read.
        pagePixelSize_ = st.paper.PagePixelSize(screenDpi());
        if (saveForm != 1) st.back.ReadBackBlock(s, 0, version);
        readObjects(s, version, st.front);
        if (s.readI32() != kSideMarker) {
            pagePixelSize_ = previousPixelSize;
            return fail(QStringLiteral("Invalid document file (side marker missing)"), false,
                        false);
        }
        if (saveForm != 1) st.back.ReadBackBlock(s, 1, version);
        readObjects(s, version, st.backList);
        if (s.readI32() != kEndMarker) {
            pagePixelSize_ = previousPixelSize;
            return fail(QStringLiteral("Invalid document file (end marker missing)"), false,
                        false);
        }
        textsettings::read(s, {pointers(st.front), pointers(st.backList)}, &st.paper, &st.settings);
    } catch (const textsettings::EBadBlock& e) {
        pagePixelSize_ = previousPixelSize;
        return fail(QStringLiteral("Invalid document file (%1)").arg(e.message()), false, false);
    } catch (const EFormatError& e) {
        pagePixelSize_ = previousPixelSize;
        return fail(e.message(), false, false);
    } catch (const Exception& e) {
        pagePixelSize_ = previousPixelSize;
        return fail(e.message(), false, true);
    } catch (const std::bad_alloc&) {
        pagePixelSize_ = previousPixelSize;
        return fail(QStringLiteral("Not enough memory to read the document"), false, true);
    }

    // Everything was read: only now does the document change.
    ClearObjects();
    TObjectList& other = current_ == &top_ ? backList_ : top_;
    while (!other.empty()) other.pop_back();
    top_ = std::move(st.front);
    backList_ = std::move(st.backList);
    for (size_t i = 0; i < top_.size(); ++i) top_[i]->SetListNum(static_cast<int>(i));
    for (size_t i = 0; i < backList_.size(); ++i) backList_[i]->SetListNum(static_cast<int>(i));
    pagePixelSize_ = st.paper.PagePixelSize(screenDpi());
    back_.SetBackTopPicture(st.back.BackTopPicture());
    back_.SetBackBackPicture(st.back.BackBackPicture());
    back_.SetBltBackCheck(st.back.BltBackCheck());
    back_.SetTopBackCheck(st.back.TopBackCheck());
    paper_.Assign(st.paper);
    printMode_ = st.printMode;
    recordMainFile_ = st.mainFile;
    recordMeisaiFile_ = st.meisaiFile;
    recordHeader_ = st.settings.RecordHeader;
    // What the user allowed the document read before is no answer for this one.
    allowedNamed_.clear();
    ShowRecord(nullptr, -1);
    // Clean, but not yet the user's: a document read for a preview is
    // never checked for changes (see setUnknownChangeReporter).
    modifiedOutsideStack_ = false;
    stack_.setClean();
    checkedDigest_.clear();
    return true;
}

// ------------------------------------------------------------------ writing

bool DocumentCore::writeObjects(BinaryWriter& s, const TObjectList& list, int saveForm,
                                int version, std::vector<TPriBase*>& written) {
    int32_t count = 0;
    for (const auto& o : list)
        if (IsSaveFormMember(*o, saveForm)) ++count;
    s.writeI32(count);
    for (const auto& o : list) {
        if (!IsSaveFormMember(*o, saveForm)) continue;
        // A document keeps the edited picture, so the displayed picture
        // becomes the one that is stored.
        if (auto* img = dynamic_cast<TPriImage*>(o.get())) img->SetBasePicture(img->BltPicture());
        // Written in place, its length filled in after: a photo's bytes
        // are copied into the file once, not once more through a buffer
        // of the object's own.
        s.writeI32(o->ObjectNum());
        const qsizetype length = s.placeI64();
        const qsizetype start = s.size();
        if (!o->SaveToStream(s, version)) return false;
        s.patchI64(length, s.size() - start);
        written.push_back(o.get());
    }
    return true;
}

qsizetype DocumentCore::estimatedFileBytes() const {
    // The pictures are nearly all of a document with photos; the rest is a
    // few kilobytes per object.
    int64_t bytes = int64_t(64) << 10;
    const auto add = [&bytes](const EncodedPicture& p) {
        try {
            if (!p.isNull()) bytes += p.bytes().size();
        } catch (const Exception&) {
            // Said by the writing itself, if the picture is written at all.
        }
    };
    add(back_.BackTopPicture());
    add(back_.BackBackPicture());
    for (const TObjectList* list : {&top_, &backList_})
        for (const auto& o : *list) {
            bytes += 4096;
            if (const auto* img = dynamic_cast<const TPriImage*>(o.get())) add(img->BltPicture());
        }
    return qsizetype(std::min(bytes, limits::kMaxDocumentFileBytes + 1));
}

bool DocumentCore::SaveToBytes(QByteArray& out, int saveForm, int version) {
    lastError_.clear();
    try {
        // The same budget the reader keeps to: what is written opens again.
        limits::PixelBudget pixels;
        BinaryWriter s;
        s.reserve(estimatedFileBytes());
        s.writeI32(kMagic);
        s.writeI32(version);
        s.writeI32(saveForm);
        if (paper_.WritePaperBlock(s) != 0) return fail(messageText(12), true, false);
        if (version >= 3) s.writeI32(0);
        s.writeI32(printMode_);
        s.writeString(recordMainFile_);
        s.writeString(recordMeisaiFile_);
        if (saveForm != 1) back_.WriteBackBlock(s, 0, version);
        std::vector<std::vector<TPriBase*>> written(2);
        if (!writeObjects(s, top_, saveForm, version, written[0]))
            return fail(messageText(11), true, false);
        s.writeI32(kSideMarker);
        if (saveForm != 1) back_.WriteBackBlock(s, 1, version);
        if (!writeObjects(s, backList_, saveForm, version, written[1]))
            return fail(messageText(11), true, false);
        s.writeI32(kEndMarker);
        // Records before version 10 cannot hold every text setting, nor the
        // paper block a sheet's exact layout; those follow the end marker.
        if (version < 10) {
            textsettings::TDocumentSettings settings;
            settings.RecordHeader = recordHeader_;
            textsettings::write(s, written, &paper_, &settings);
        }
        // What the readers would refuse is not written.
        if (s.size() > limits::kMaxDocumentFileBytes)
            return fail(limits::documentFileTooLarge(s.size()), false, true);
        out = s.take();
    } catch (const Exception& e) {
        return fail(e.message(), false, true);
    } catch (const std::bad_alloc&) {
        return fail(QStringLiteral("Not enough memory to write the document"), false, true);
    }
    return true;
}

bool DocumentCore::SaveTempLateFile(const QString& fileName, int saveForm) {
    QByteArray data;
    if (!SaveToBytes(data, saveForm)) return false;
    // The old file is replaced only once the new one is complete on disk.
    QString why;
    if (!writeOutputFile(fileName, data, &why)) return fail(why, false, true);
    ClearSelection();
    MarkSaved();
    return true;
}

void DocumentCore::ReplacePaper(const TPriPaper& paper) {
    paper_.Assign(paper);
    pagePixelSize_ = paper_.PagePixelSize(screenDpi());
}
