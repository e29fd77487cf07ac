// The installation data as the program finds it next to itself: every
// template of the calendar wizard, its thumbnail, and the side bar pictures.

#include "document/DocumentCore.h"
#include "document/SenderLookup.h"
#include "merge/AddressColumns.h"
#include "merge/PrintRecords.h"
#include "merge/RecordFile.h"
#include "objects/Picture.h"
#include "objects/PriCarendar.h"
#include "objects/PriField.h"
#include "platform/AppFolder.h"
#include "platform/BinaryStream.h"
#include "platform/TemplateNumbers.h"
#include "printing/CardPaperList.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

const char* const kTemplateFolders[] = {"A4", "A5", "Hagaki", "L", "Meishi"};

QStringList templatesIn(const QString& folder) {
    const QDir dir(applicationFolder() + "Template/" + folder);
    QStringList paths;
    for (const QString& name : dir.entryList({"*.tda"}, QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

QStringList allTemplates() {
    QStringList all;
    for (const char* folder : kTemplateFolders)
        all << templatesIn(folder);
    return all;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<TPriField*> monthFields(DocumentCore& doc) {
    std::vector<TPriField*> fields;
    for (const auto& o : doc.ObjectList())
        if (auto* f = dynamic_cast<TPriField*>(o.get());
            f && f->CategoryNum() == TPriField::kMonthCategory)
            fields.push_back(f);
    return fields;
}

// The month a label shows: the number it begins with, 0 for none.
int shownMonth(const QString& text) {
    qsizetype digits = 0;
    while (digits < text.size() && text[digits].isDigit())
        ++digits;
    return text.left(digits).toInt();
}

} // namespace

TEST(InstalledTemplates, EveryPaperHasAtLeastThree) {
    for (const char* folder : kTemplateFolders)
        EXPECT_GE(templatesIn(folder).size(), 3) << folder;
}

TEST(InstalledTemplates, ReadAndKeepEveryObjectOnThePage) {
    const QStringList paths = allTemplates();
    ASSERT_FALSE(paths.isEmpty());
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        DocumentCore doc;
        ASSERT_TRUE(doc.LoadTempLateFile(path, 0)) << doc.lastError().toStdString();
        ASSERT_FALSE(doc.ObjectList().empty());
        const TPriPaper& paper = doc.PrintPaper();
        const int pageW = paper.PageWidth(), pageH = paper.PageHeight();
        ASSERT_GT(pageW, 0);
        ASSERT_GT(pageH, 0);
        for (const auto& o : doc.ObjectList()) {
            EXPECT_GE(o->MmLeft(), 0) << o->ClassName();
            EXPECT_GE(o->MmTop(), 0) << o->ClassName();
            EXPECT_LE(o->MmLeft() + o->MmWidth(), pageW) << o->ClassName();
            EXPECT_LE(o->MmTop() + o->MmHeight(), pageH) << o->ClassName();
        }
        // The grid of pages fills the sheet exactly, margins and gaps
        // included; a landscape sheet lies on its long side.
        if (!paper.IsSinglePage()) {
            const bool landscape = paper.PaperVec() == 0;
            EXPECT_EQ(paper.LeftSpace() + paper.XCount() * paper.XObjSize() +
                          (paper.XCount() - 1) * paper.XSpace() + paper.RightSpace(),
                      landscape ? paper.YSize() : paper.XSize());
            EXPECT_EQ(paper.TopSpace() + paper.YCount() * paper.YObjSize() +
                          (paper.YCount() - 1) * paper.YSpace() + paper.BottomSpace(),
                      landscape ? paper.XSize() : paper.YSize());
        }
    }
}

TEST(InstalledTemplates, EachHasItsOwnNumberWithItsPapersLetter) {
    const QString folder = applicationFolder() + "Template";
    QString error;
    const std::vector<TemplateNumber> list = templatenumbers::read(folder, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(list.size(), size_t(allTemplates().size()));
    std::set<QString> numbers;
    for (const TemplateNumber& t : list)
        numbers.insert(t.Number);
    EXPECT_EQ(numbers.size(), list.size());
    // The paper's letter and five digits; a template keeps its number when
    // others are added (make-data numbers new ones after the highest), so
    // the digits say nothing about the name order.
    for (size_t f = 0; f < std::size(kTemplateFolders); ++f) {
        SCOPED_TRACE(kTemplateFolders[f]);
        const QRegularExpression form(QStringLiteral("^%1[0-9]{5}$").arg(QChar('a' + int(f))));
        for (const QString& path : templatesIn(kTemplateFolders[f])) {
            const QString number = templatenumbers::numberOf(list, folder, path);
            EXPECT_TRUE(form.match(number).hasMatch())
                << QFileInfo(path).fileName().toStdString() << " " << number.toStdString();
            // And typing it finds the template again.
            EXPECT_EQ(templatenumbers::find(list, folder, number), path);
        }
    }
}

// A template of several cards a sheet is laid out as a ready-cut sheet of
// the card paper list, in its own direction: printing asks for such a sheet
// and places the cards in its cells, so cards of another shape would be drawn
// over each other (a portrait card in the landscape cells of a sheet of 91 x
// 55 mm cards).
TEST(InstalledTemplates, CardTemplatesFitASheetOfTheCardPaperList) {
    const TCardPaperList list =
        cardpaper::load(applicationFolder() + "settings/carddata.cdd");
    ASSERT_FALSE(list.isEmpty());
    int cards = 0;
    for (const QString& path : allTemplates()) {
        DocumentCore doc;
        ASSERT_TRUE(doc.LoadTempLateFile(path, 0)) << path.toStdString();
        const TPriPaper& paper = doc.PrintPaper();
        if (paper.IsSinglePage()) continue;
        ++cards;
        bool found = false;
        for (const TPaperUnit& unit : list.Units)
            for (const TPriPaper& listed : unit.Papers) {
                const TPriPaper sheet =
                    paper.PaperVec() != 0 ? cardpaper::turnToPortrait(listed) : listed;
                found |= sheet.PaperVec() == paper.PaperVec() && sheet.XCount() == paper.XCount() &&
                         sheet.YCount() == paper.YCount() && sheet.XObjSize() == paper.XObjSize() &&
                         sheet.YObjSize() == paper.YObjSize() &&
                         sheet.LeftSpace() == paper.LeftSpace() &&
                         sheet.TopSpace() == paper.TopSpace() && sheet.XSpace() == paper.XSpace() &&
                         sheet.YSpace() == paper.YSpace();
            }
        EXPECT_TRUE(found) << path.toStdString();
    }
    EXPECT_GT(cards, 0);
}

TEST(InstalledTemplates, HaveAThumbnailOfTheirOwnPageShape) {
    for (const QString& path : allTemplates()) {
        SCOPED_TRACE(path.toStdString());
        const QFileInfo info(path);
        const QString thumbnail = info.path() + "/" + info.completeBaseName() + ".jpg";
        const QImage pic = picture::decode(imJpg, readAll(thumbnail));
        ASSERT_FALSE(pic.isNull());
        EXPECT_LE(std::max(pic.width(), pic.height()), 320);
        EXPECT_GE(std::max(pic.width(), pic.height()), 200);
        DocumentCore doc;
        ASSERT_TRUE(doc.LoadTempLateFile(path, 0));
        // A thumbnail left over from an earlier layout shows another shape.
        const double page = double(doc.PrintPaper().PageWidth()) / doc.PrintPaper().PageHeight();
        EXPECT_NEAR(double(pic.width()) / pic.height(), page, 0.02);
    }
}

TEST(InstalledTemplates, StartAtTheChosenMonthAndRunOnIntoTheNextYear) {
    for (const QString& path : allTemplates()) {
        SCOPED_TRACE(path.toStdString());
        DocumentCore doc;
        ASSERT_TRUE(doc.LoadTempLateFile(path, 0));
        doc.SetCalendarDate(2027, 11);
        std::set<std::pair<int, int>> months;
        int yearFields = 0;
        for (const auto& o : doc.ObjectList()) {
            if (const auto* c = dynamic_cast<const TPriCarendar*>(o.get()))
                months.insert({c->Year(), c->Month()});
            if (const auto* f = dynamic_cast<const TPriField*>(o.get());
                f && f->CategoryNum() == TPriField::kYearCategory) {
                ++yearFields;
                EXPECT_EQ(f->CategoryName().toStdString(), "2027");
            }
        }
        // The templates of cards, labels and slips printed from records
        // have no dates at all; every other one has both.
        if (months.empty() && yearFields == 0 && !doc.RecordMainFile().isEmpty()) continue;
        EXPECT_GE(yearFields, 1);
        ASSERT_FALSE(months.empty());
        // November 2027, December 2027, January 2028 ... with no gap.
        int year = 2027, month = 11;
        for (const auto& [y, m] : months) {
            EXPECT_EQ(std::make_pair(y, m), std::make_pair(year, month));
            if (++month > 12) month = 1, ++year;
        }
    }
}

TEST(InstalledTemplates, MonthLabelsNameTheMonthOfTheCalendarTheyBelongTo) {
    for (const QString& path : allTemplates()) {
        SCOPED_TRACE(path.toStdString());
        DocumentCore doc;
        ASSERT_TRUE(doc.LoadTempLateFile(path, 0));
        doc.SetCalendarDate(2027, 11);
        std::vector<const TPriCarendar*> calendars;
        for (const auto& o : doc.ObjectList())
            if (const auto* c = dynamic_cast<const TPriCarendar*>(o.get())) calendars.push_back(c);
        const std::vector<TPriField*> labels = monthFields(doc);
        if (labels.empty()) continue;

        // Every calendar has its label and no label is left over.
        std::multiset<int> calendarMonths, labelMonths;
        for (const TPriCarendar* c : calendars)
            calendarMonths.insert(c->Month());
        for (const TPriField* f : labels)
            labelMonths.insert(shownMonth(f->DataString()));
        EXPECT_EQ(labelMonths, calendarMonths);

        // A label stands above its calendar or beside it: of the calendars
        // not wholly above the label, the one whose centre is nearest.
        for (const TPriField* f : labels) {
            const double fx = f->MmLeft() + f->MmWidth() / 2.0,
                         fy = f->MmTop() + f->MmHeight() / 2.0;
            const TPriCarendar* nearest = nullptr;
            double best = std::numeric_limits<double>::max();
            for (const TPriCarendar* c : calendars) {
                if (c->MmTop() + c->MmHeight() <= f->MmTop()) continue;
                const double d = std::hypot(c->MmLeft() + c->MmWidth() / 2.0 - fx,
                                            c->MmTop() + c->MmHeight() / 2.0 - fy);
                if (d < best) best = d, nearest = c;
            }
            ASSERT_NE(nearest, nullptr) << f->DataString().toStdString();
            EXPECT_EQ(shownMonth(f->DataString()), nearest->Month())
                << f->DataString().toStdString() << " at " << f->MmLeft() << "," << f->MmTop();
        }
    }
}

TEST(InstalledTemplates, MonthLabelsStayOnOneLineWhateverTheStartMonth) {
    // Two-digit months are wider than the January the thumbnails show; a
    // label that breaks into lines shows only part of its month.
    for (const QString& path : allTemplates()) {
        SCOPED_TRACE(path.toStdString());
        for (int start = 1; start <= 12; ++start) {
            DocumentCore doc;
            ASSERT_TRUE(doc.LoadTempLateFile(path, 0));
            doc.SetCalendarDate(2027, start);
            for (TPriField* f : monthFields(doc)) {
                f->RebuildLines();
                EXPECT_EQ(f->BltStrings().size(), 1)
                    << "start " << start << ": " << f->DataString().toStdString();
            }
        }
    }
}

TEST(InstalledTemplates, NoPlainTextNamesAMonthThatCannotFollowTheStartMonth) {
    // A month written as plain text keeps saying January whatever month the
    // calendars start with.
    const QRegularExpression monthName(QStringLiteral("[0-9０-９〇一二三四五六七八九十]月"));
    for (const QString& path : allTemplates()) {
        SCOPED_TRACE(path.toStdString());
        DocumentCore doc;
        ASSERT_TRUE(doc.LoadTempLateFile(path, 0));
        for (const auto& o : doc.ObjectList()) {
            const auto* label = dynamic_cast<const TPriLabel*>(o.get());
            if (!label || dynamic_cast<const TPriField*>(label)) continue;
            EXPECT_FALSE(monthName.match(label->DataString()).hasMatch())
                << label->DataString().toStdString();
        }
    }
}

TEST(InstalledTemplates, WeekdayNamesStandOverTheirDaysWhicheverDayTheWeekStarts) {
    const QStringList names{"日", "月", "火", "水", "木", "金", "土"};
    int checked = 0;
    for (const QString& path : allTemplates()) {
        SCOPED_TRACE(path.toStdString());
        for (const TStartYoubi start : {sySun, syMon}) {
            DocumentCore doc;
            ASSERT_TRUE(doc.LoadTempLateFile(path, 0));
            doc.SetCalendarDate(2027, 4);
            for (const auto& o : doc.ObjectList()) {
                auto* c = dynamic_cast<TPriCarendar*>(o.get());
                if (!c || c->CarenType() != caNormal) continue;
                // Month calendars show no weekday names of their own: each
                // has its seven labels.
                std::vector<TPriField*> labels = doc.WeekdayLabels(*c);
                ASSERT_EQ(labels.size(), 7u) << "calendar at " << c->MmLeft() << "," << c->MmTop();
                c->SetStartYoubi(start);
                doc.PlaceWeekdayLabels(*c);
                std::sort(labels.begin(), labels.end(),
                          [](auto* a, auto* b) { return a->MmLeft() < b->MmLeft(); });
                // The 1st of the month stands under the name of its weekday.
                const int firstWeekday = QDate(c->Year(), c->Month(), 1).dayOfWeek() % 7;
                EXPECT_EQ(labels[static_cast<size_t>(c->FirstDayIndex())]->DataString(),
                          names[firstWeekday])
                    << c->Year() << "/" << c->Month() << " start " << int(start);
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

// The address sides of the はがき tab: one card per record from the sample
// address book, every address field bound to the column 宛名の項目 would
// choose for it in that book (so the user's own book is preset the same
// way), the roles a card needs once each, 連名1 to 連名5 with the 氏名
// field's length and font, and the sender block filled from the settings.
TEST(InstalledTemplates, AddressSidesPrintTheSampleBookAndTheSenderFromTheSettings) {
    const QStringList names = {QStringLiteral("宛名面_縦書き"), QStringLiteral("宛名面_横書き")};
    for (const QString& name : names) {
        const QString path = applicationFolder() + "Template/Hagaki/" + name + ".tda";
        SCOPED_TRACE(path.toStdString());
        DocumentCore doc;
        ASSERT_TRUE(doc.LoadTempLateFile(path, 0)) << doc.lastError().toStdString();
        EXPECT_EQ(doc.PrintMode(), 2);
        EXPECT_TRUE(doc.PrintPaper().IsSinglePage());
        const QString book = FindRecordFile(doc.RecordMainFile(), path);
        ASSERT_FALSE(book.isEmpty()) << doc.RecordMainFile().toStdString();
        QString why;
        const auto file =
            TRecordFile::Load(book, &why, {.HeaderLine = doc.RecordHeader(), .Sheet = {}});
        ASSERT_TRUE(file) << why.toStdString();
        ASSERT_GT(file->RecordCount(), 0);

        std::map<TAddressRole, int> roles;
        std::set<int> senders;
        const TPriField* nameField = nullptr;
        std::vector<const TPriField*> joints;
        for (const auto& o : doc.ObjectList()) {
            const auto* f = dynamic_cast<const TPriField*>(o.get());
            if (!f) continue;
            ++roles[f->AddressRole()];
            if (sender::IsSenderCategory(f->CategoryNum())) senders.insert(f->CategoryNum());
            if (f->AddressRole() == arName) nameField = f;
            if (f->AddressRole() == arJointName) joints.push_back(f);
            const int category = AddressCategoryOf(*f);
            if (category == 0 || f->AddressRole() == arJointName) continue;
            EXPECT_EQ(f->CategoryNum(), PresetAddressColumn(category, file->ColumnNames()))
                << f->CategoryName().toStdString();
        }
        for (const TAddressRole role :
             {arPostalRecipient, arPostalSender, arName, arCustomerBarcode})
            EXPECT_EQ(roles[role], 1) << int(role);
        EXPECT_GE(roles[arAddress], 2);
        EXPECT_EQ(senders, (std::set<int>{sender::kPostal, sender::kAddress1, sender::kAddress2,
                                          sender::kName, sender::kJointName, sender::kPhone}));
        ASSERT_NE(nameField, nullptr);
        ASSERT_EQ(joints.size(), 5u);
        const bool vertical = nameField->FontAngle() == faLong;
        for (const TPriField* j : joints) {
            EXPECT_EQ(vertical ? j->MmHeight() : j->MmWidth(),
                      vertical ? nameField->MmHeight() : nameField->MmWidth());
            EXPECT_EQ(j->SameFSize(), nameField->SameFSize());
            EXPECT_EQ(j->Font().Name, nameField->Font().Name);
        }
    }
}

TEST(InstalledSideBar, HoldsSevenPicturesOfTheSizesTheWindowLaysOut) {
    const QByteArray file = readAll(applicationFolder() + "settings/stImage.ims");
    ASSERT_FALSE(file.isEmpty());
    const QSize sizes[] = {{18, 18},   {18, 18},   {151, 26}, {151, 26},
                           {211, 610}, {211, 610}, {211, 610}};
    std::vector<QImage> pictures;
    BinaryReader r(file);
    ASSERT_EQ(r.readI32(), 7);
    for (const QSize& size : sizes) {
        const int64_t length = r.readI64();
        ASSERT_GT(length, 0);
        const QImage pic = picture::decode(imJpg, r.readView(length));
        ASSERT_FALSE(pic.isNull());
        EXPECT_EQ(pic.size(), size);
        pictures.push_back(pic);
    }
    EXPECT_TRUE(r.atEnd());

    // Each step picture lights its own step: that band holds the most
    // strongly coloured pixels of the three.
    const int bands[3][2] = {{150, 269}, {281, 401}, {412, 531}};
    for (int step = 0; step < 3; ++step) {
        const QImage& pic = pictures[static_cast<size_t>(4 + step)];
        int best = -1, bestCount = -1;
        for (int b = 0; b < 3; ++b) {
            int count = 0;
            for (int y = bands[b][0]; y <= bands[b][1]; ++y)
                for (int x = 0; x < pic.width(); ++x)
                    if (QColor(pic.pixel(x, y)).hsvSaturation() > 120) ++count;
            if (count > bestCount) best = b, bestCount = count;
        }
        EXPECT_EQ(best, step);
    }
}

TEST(InstalledFolders, TheEmptyFoldersExistNextToTheProgram) {
    for (const char* folder : {"UserData", "recordfile", "fieldfile", "temp", "sozai"})
        EXPECT_TRUE(QDir(applicationFolder() + folder).exists()) << folder;
}
