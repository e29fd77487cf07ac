#include "platform/Limits.h"

#include <algorithm>
#include <atomic>

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

struct DecodeBudget::State {
    int64_t limit;
    const char* what;
    std::atomic<int64_t> used{0};
};

namespace {
std::atomic<DecodeBudget*> currentDecodeBudget{nullptr};
} // namespace

DecodeBudget::DecodeBudget(int64_t limit, const char* what) : state_(std::make_unique<State>()) {
    state_->limit = limit;
    state_->what = what;
    currentDecodeBudget.store(this);
}

DecodeBudget::~DecodeBudget() {
    currentDecodeBudget.store(nullptr);
}

int64_t DecodeBudget::used() const {
    return state_->used.load();
}

void chargeDecode(int64_t width, int64_t height) {
    DecodeBudget* budget = currentDecodeBudget.load();
    if (!budget || width <= 0 || height <= 0) return;
    DecodeBudget::State& s = *budget->state_;
    const int64_t pixels = width * height;
    int64_t used = s.used.load();
    do {
        if (used + pixels > s.limit)
            throw ELimitError(QStringLiteral("the pictures to draw for %1 need more than the "
                                             "limit of %2 megapixels decoded")
                                  .arg(QLatin1String(s.what))
                                  .arg(megaPixels(s.limit)));
    } while (!s.used.compare_exchange_weak(used, used + pixels));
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

namespace {

QString tooLarge(const QString& path, int64_t maxBytes) {
    return QStringLiteral("%1: the file is larger than the limit of %2 MiB for this kind of file")
        .arg(path)
        .arg(maxBytes >> 20);
}

FileProblem failed(FileProblem kind, const QString& why, QString* error) {
    if (error) *error = why;
    return kind;
}

QString systemReason(const QString& path, int code) {
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(code)));
}

} // namespace

FileProblem readRegularFile(const QString& path, int64_t maxBytes, QByteArray& out,
                            QString* error) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0) {
        const int code = name.isEmpty() ? ENOENT : errno;
        return failed(code == ENOENT || code == ENOTDIR ? FileProblem::Missing
                                                        : FileProblem::Unreadable,
                      systemReason(path, code), error);
    }
    const QString notRegular = QStringLiteral("%1: not a regular file").arg(path);
    if (!S_ISREG(st.st_mode)) return failed(FileProblem::NotRegular, notRegular, error);
    if (st.st_size > maxBytes)
        return failed(FileProblem::TooLarge, tooLarge(path, maxBytes), error);
    // The name may have been swapped for a pipe since: without O_NONBLOCK
    // the open would wait for a writer that never comes.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return failed(FileProblem::Unreadable, systemReason(path, errno), error);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0)
        return failed(FileProblem::Unreadable, systemReason(path, errno), error);
    if (!S_ISREG(st.st_mode)) return failed(FileProblem::NotRegular, notRegular, error);
    if (st.st_size > maxBytes)
        return failed(FileProblem::TooLarge, tooLarge(path, maxBytes), error);
    // Up to one byte past the limit, so a file that grew meanwhile is seen.
    QByteArray data;
    data.resize(qsizetype(st.st_size) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == data.size()) {
            if (filled > maxBytes) break;
            data.resize(qsizetype(std::min<int64_t>(maxBytes + 1, int64_t(filled) * 2 + 4096)));
        }
        const ssize_t n = ::read(fd, data.data() + filled, size_t(data.size() - filled));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(FileProblem::Unreadable, systemReason(path, errno), error);
        if (n == 0) break;
        filled += qsizetype(n);
    }
    if (filled > maxBytes) return failed(FileProblem::TooLarge, tooLarge(path, maxBytes), error);
    data.truncate(filled);
    out = std::move(data);
    return FileProblem::None;
}

} // namespace limits
