#include "platform/Limits.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>

namespace limits {

namespace {
thread_local PixelBudget* currentBudget = nullptr;

QString megaPixels(int64_t pixels) {
    return QString::number(double(pixels) / 1e6, 'f', 1);
}
} // namespace

PixelBudget::PixelBudget(int64_t limit) : limit_(limit), outer_(currentBudget) {
    currentBudget = this;
}

PixelBudget::~PixelBudget() {
    currentBudget = outer_;
}

PixelBudgetPause::PixelBudgetPause() : saved_(currentBudget) {
    currentBudget = nullptr;
}

PixelBudgetPause::~PixelBudgetPause() {
    currentBudget = saved_;
}

void checkPictureSize(int64_t width, int64_t height, const char* what) {
    if (width < 0 || height < 0 || width > kMaxPictureSide || height > kMaxPictureSide)
        throw ELimitError(QStringLiteral("%1: a picture of %2 x %3 pixels exceeds the limit of "
                                         "%4 pixels per side")
                              .arg(QLatin1String(what))
                              .arg(width)
                              .arg(height)
                              .arg(kMaxPictureSide));
    const int64_t pixels = width * height;
    if (pixels > kMaxPicturePixels)
        throw ELimitError(QStringLiteral("%1: a picture of %2 x %3 pixels exceeds the limit of "
                                         "%4 megapixels per picture")
                              .arg(QLatin1String(what))
                              .arg(width)
                              .arg(height)
                              .arg(megaPixels(kMaxPicturePixels)));
}

void checkPicture(int64_t width, int64_t height, const char* what) {
    checkPictureSize(width, height, what);
    const int64_t pixels = width * height;
    for (PixelBudget* b = currentBudget; b; b = b->outer_) {
        if (b->used_ + pixels > b->limit_)
            throw ELimitError(QStringLiteral("%1: the pictures of this document exceed the limit "
                                             "of %2 megapixels per document")
                                  .arg(QLatin1String(what))
                                  .arg(megaPixels(b->limit_)));
    }
    for (PixelBudget* b = currentBudget; b; b = b->outer_)
        b->used_ += pixels;
}

void checkRange(int64_t value, int64_t lo, int64_t hi, const char* what) {
    if (value < lo || value > hi)
        throw ELimitError(QStringLiteral("%1 of %2 is outside the limits %3 .. %4")
                              .arg(QLatin1String(what))
                              .arg(value)
                              .arg(lo)
                              .arg(hi));
}

QString documentFileTooLarge(int64_t bytes) {
    return QStringLiteral("The document would be a file of %1 MiB, larger than the limit of %2 "
                          "MiB for a document file")
        .arg((bytes + (1 << 20) - 1) >> 20)
        .arg(kMaxDocumentFileBytes >> 20);
}

bool readWholeFile(const QString& path, int64_t maxBytes, QByteArray& out, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    // Devices and pipes report no size; read them in pieces up to one byte
    // past the limit to see. (QIODevice::read(n) sets aside all n bytes
    // first, which for a small file and a large limit costs far more than
    // the file.)
    QByteArray data;
    if (!f.isSequential()) {
        if (f.size() <= maxBytes) data = f.read(f.size());
    } else {
        constexpr int64_t kPiece = 1 << 20;
        while (data.size() <= maxBytes) {
            const QByteArray piece = f.read(std::min<int64_t>(kPiece, maxBytes + 1 - data.size()));
            if (piece.isEmpty()) break;
            data += piece;
        }
    }
    const bool tooLarge = (!f.isSequential() && f.size() > maxBytes) || data.size() > maxBytes;
    if (f.error() != QFileDevice::NoError) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    if (tooLarge) {
        if (error)
            *error = QStringLiteral("%1: the file is larger than the limit of %2 MiB for this kind "
                                    "of file")
                         .arg(path)
                         .arg(maxBytes >> 20);
        return false;
    }
    out = data;
    return true;
}

} // namespace limits
