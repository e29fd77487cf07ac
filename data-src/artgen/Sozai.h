#pragma once

#include <QImage>
#include <QString>
#include <vector>

struct SozaiPicture {
    QString fileName;
    QImage image;
};

// The pictures templates are made from: seasonal landscapes and a paper
// texture, each painted from a fixed seed.
std::vector<SozaiPicture> makeSozai();
