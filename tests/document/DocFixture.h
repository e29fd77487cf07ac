#pragma once

#include "document/DocumentCore.h"
#include "objects/PriCarendar.h"
#include "objects/PriField.h"
#include "objects/PriImage.h"
#include "objects/PriLabel.h"
#include "objects/PriShape.h"

#include <QImage>

// A picture whose every pixel is known.
inline QImage gradientPicture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), 128));
    return img;
}

// Fills a document with one object of every kind, each with settings away
// from its defaults, backgrounds on both sides and data-merge settings.
inline void fillRichDocument(DocumentCore& doc) {
    TPriPaper& p = doc.PrintPaper();
    p.SetCateGoryNum(-3);
    p.SetSmallCategory(7);
    p.SetPaperVec(1);
    p.SetScreenVec(1);
    p.SetXSize(2100);
    p.SetYSize(2970);
    p.SetLeftSpace(50);
    p.SetTopSpace(60);
    p.SetRightSpace(70);
    p.SetBottomSpace(80);
    p.SetXCount(1);
    p.SetYCount(1);
    p.SetXObjSize(2100);
    p.SetYObjSize(2970);
    doc.SetPrintMode(2);
    doc.SetRecordMainFile(QStringLiteral("住所録.csv"));
    doc.SetRecordMeisaiFile(QStringLiteral("明細.tab"));
    doc.BackObject().SetBackTopBmp(gradientPicture(64, 48));
    doc.BackObject().SetBltBackCheck(false);
    doc.BackObject().SetBackBackBmp(gradientPicture(32, 16));

    auto label = std::make_unique<TPriLabel>();
    label->SetMmLeft(100);
    label->SetMmTop(200);
    label->SetMmWidth(800);
    label->SetMmHeight(300);
    label->SetLockCheck(true);
    label->SetCharSpace(2);
    label->SetBltAngle(900);
    label->SetFontAngle(faLong);
    label->SetLongPos(tlKintou);
    label->SetSidePos(psRyoutan);
    TFont font;
    font.Name = QStringLiteral("ＭＳ 明朝");
    font.Bold = true;
    font.Color = 0x00336699;
    label->SetFont(font);
    label->SetSameFSize(24);
    label->SetColor(0x00FFEEDD);
    label->SetTransParent(false);
    label->SetDataString(QStringLiteral("二〇二六年\r\n謹賀新年（令和八年）"));
    label->SetSmallCheck(true);
    doc.AppendObject(std::move(label));

    auto image = std::make_unique<TPriImage>();
    image->SetMmLeft(300);
    image->SetMmTop(400);
    image->SetMmWidth(500);
    image->SetMmHeight(600);
    image->Setcenter(false);
    image->SetStretch(false);
    image->SetImageType(imPng);
    image->SetBaseBmp(gradientPicture(20, 10));
    image->SetBltBmp(gradientPicture(20, 10));
    image->SetColor(0x0000FF00);
    image->SetTurnNum(1);
    image->SetRedNum(-20);
    image->SetGreenNum(15);
    image->SetBlueNum(3);
    image->SetSideReverse(true);
    image->SetFurtherValues({1, 2, 3, 4});
    image->SetPrintCheck(false);
    doc.AppendObject(std::move(image));

    auto field = std::make_unique<TPriField>();
    field->SetMmLeft(10);
    field->SetMmTop(20);
    field->SetMmWidth(300);
    field->SetMmHeight(100);
    field->SetCategoryNum(TPriField::kYearCategory);
    field->SetCategoryName(QStringLiteral("年"));
    field->SetFileName(QStringLiteral("a.fld"));
    field->SetDirectString(QStringLiteral("直接"));
    field->FieldPStyle().ThreeDevideCheck = true;
    field->FieldPStyle().Decimalcount = 3;
    field->FieldPStyle().FirstAddCheck = true;
    field->FieldPStyle().LastAddStr = QStringLiteral("円");
    field->FieldPStyle().PageBltStyle = pbLast;
    field->SetFieldState(fsBarcode);
    field->SetFieldMode(fmJetPrint);
    field->SetSameFSize(12);
    doc.AppendObject(std::move(field));

    auto shape = std::make_unique<TPriShape>();
    shape->SetMmLeft(500);
    shape->SetMmTop(500);
    shape->SetMmWidth(400);
    shape->SetMmHeight(200);
    shape->SetShape(RoundRect);
    shape->Pen() = TPen{0x00112233, psDashDot, 1};
    shape->Brush() = TBrush{0x00445566, bsDiagCross};
    shape->SetSamePSize(3);
    shape->SetRoundNum(25);
    doc.AppendObject(std::move(shape));

    auto line = std::make_unique<TPriLine>();
    line->SetMmLeft(600);
    line->SetMmTop(700);
    line->SetMmWidth(300);
    line->SetMmHeight(150);
    line->SetPoints(QPoint(10, 80), QPoint(90, 20)); // lower left to upper right
    line->Pen() = TPen{0x00ABCDEF, psDot, 1};
    line->SetSamePSize(2);
    doc.AppendObject(std::move(line));

    auto portal = std::make_unique<TPriPortal>();
    portal->SetMmLeft(100);
    portal->SetMmTop(1500);
    portal->SetMmWidth(1800);
    portal->SetMmHeight(1000);
    portal->SetRows(5);
    portal->SetObjHeight(21);
    portal->SetDataname(QStringLiteral("明細"));
    portal->Pen() = TPen{0x000000FF, psDash, 1};
    portal->Brush() = TBrush{0x00808080, bsSolid};
    portal->SetSamePSize(2);
    doc.AppendObject(std::move(portal));

    auto cal = std::make_unique<TPriCarendar>();
    cal->SetMmLeft(200);
    cal->SetMmTop(2000);
    cal->SetMmWidth(1700);
    cal->SetMmHeight(800);
    cal->SetYear(2027);
    cal->SetMonth(3);
    cal->SetDayColor(0x00010203);
    cal->SetSunColor(0x00040506);
    cal->SetSatColor(0x00FF0000);
    cal->SetHoliColor(0x0000FF00);
    cal->SetDaybackColor(1, 0x02123456);
    cal->SetHolibackColor(0, 0x00654321);
    cal->SetCarenType(caSide);
    cal->SetCarenMonth(cm6);
    cal->SetStartYoubi(sySun);
    cal->SetStepCount(sc5);
    cal->SetSidePos(psCenter);
    cal->SetLongPos(tlBottom);
    cal->SetFontName(QStringLiteral("ＭＳ Ｐ明朝"));
    cal->SetBeDayBltCheck(true);
    cal->SetSameFSize(9);
    cal->SetGridCheck(false);
    doc.AppendObject(std::move(cal));

    auto backLabel = std::make_unique<TPriLabel>();
    backLabel->SetMmWidth(100);
    backLabel->SetMmHeight(100);
    backLabel->SetDataString(QStringLiteral("裏面"));
    backLabel->SetListNum(0);
    doc.BackObjectList().push_back(std::move(backLabel));
}
