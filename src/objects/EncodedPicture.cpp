#include "objects/EncodedPicture.h"

#include "imaging/BmpCodec.h"
#include "objects/RenderStats.h"
#include "platform/FileBytes.h"
#include "platform/Limits.h"
#include "platform/codecs/Codecs.h"

#include <array>
#include <algorithm>
#include <atomic>
#include <list>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace {

// The size a JPEG decodes to when asked for at least `atLeast`: the
// smallest scale n/8 that covers it, each side rounded up as libjpeg-turbo
// rounds it.
QSize jpegScaledSize(QSize full, QSize atLeast) {
    for (int64_t n = 1; n <= 8; ++n) {
        const QSize s(int((full.width() * n + 7) / 8), int((full.height() * n + 7) / 8));
        if (s.width() >= atLeast.width() && s.height() >= atLeast.height()) return s;
    }
    return full;
}

// ------------------------------------------------------------------ cache

struct Entry {
    uint64_t key;
    QImage image;
    bool whole;
    int64_t bytes;
};

class Cache {
public:
    // The copy of `key` that covers `atLeast` with the fewest pixels.
    QImage find(uint64_t key, QSize atLeast, bool wantWhole) {
        std::lock_guard lock(mutex_);
        auto best = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->key != key) continue;
            const bool covers = it->whole || (!wantWhole && it->image.width() >= atLeast.width() &&
                                              it->image.height() >= atLeast.height());
            if (covers && (best == entries_.end() || it->bytes < best->bytes)) best = it;
        }
        if (best == entries_.end()) return {};
        entries_.splice(entries_.begin(), entries_, best);
        return entries_.front().image;
    }

    void insert(uint64_t key, const QImage& image, bool whole) {
        std::lock_guard lock(mutex_);
        const int64_t bytes = image.sizeInBytes();
        entries_.push_front(Entry{key, image, whole, bytes});
        used_ += bytes;
        trim();
    }

    void drop(uint64_t key) {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->key == key) {
                used_ -= it->bytes;
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }

    void setBudget(int64_t bytes) {
        std::lock_guard lock(mutex_);
        budget_ = std::max<int64_t>(0, bytes);
        trim();
    }
    int64_t budget() {
        std::lock_guard lock(mutex_);
        return budget_;
    }
    int64_t used() {
        std::lock_guard lock(mutex_);
        return used_;
    }
    int count() {
        std::lock_guard lock(mutex_);
        return int(entries_.size());
    }
    void clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
        used_ = 0;
    }

private:
    void trim() {
        while (used_ > budget_ && !entries_.empty()) {
            used_ -= entries_.back().bytes;
            entries_.pop_back();
        }
    }

    std::mutex mutex_;
    std::list<Entry> entries_;
    int64_t used_ = 0;
    int64_t budget_ = pictureCache::kDefaultBudgetBytes;
};

// Never destroyed: pictures held by other statics may still go after it.
Cache& cache() {
    static Cache* c = new Cache;
    return *c;
}

std::atomic<uint64_t> nextKey{1};

std::function<void(const QString&)>& drawErrorReporter() {
    static std::function<void(const QString&)> reporter;
    return reporter;
}

const char* typeLabel(TImageType t) {
    switch (t) {
    case imBmp: return "BMP";
    case imJpg: return "JPEG";
    case imGif: return "GIF";
    case imPng: return "PNG";
    }
    return "?";
}

} // namespace

struct EncodedPicture::Data {
    TImageType type = imBmp;
    QByteArray bytes;
    // The file the bytes lie in, when they were not copied out of it.
    std::shared_ptr<const FileBytes> file;
    QSize size;
    uint64_t key = nextKey++;
    // Pixels not yet encoded (a picture made from pixels).
    QImage pending;
    QString error;
    bool errorReported = false;
    std::array<std::shared_ptr<Data>, 4> other;

    ~Data() { cache().drop(key); }
};

EncodedPicture EncodedPicture::fromFile(TImageType type, QByteArrayView view,
                                        std::shared_ptr<const FileBytes> owner) {
    if (!owner) return fromBytes(type, view.toByteArray());
    if (view.isEmpty()) return {};
    auto d = std::make_shared<Data>();
    d->bytes = QByteArray::fromRawData(view.data(), view.size());
    d->file = std::move(owner);
    return fromData(std::move(d), type);
}

EncodedPicture EncodedPicture::fromBytes(TImageType type, const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    auto d = std::make_shared<Data>();
    d->bytes = bytes;
    return fromData(std::move(d), type);
}

EncodedPicture EncodedPicture::fromData(std::shared_ptr<Data> d, TImageType type) {
    d->type = type;
    const QByteArray& bytes = d->bytes;
    switch (type) {
    case imJpg: {
        const QSize s = codec::jpegSize(bytes);
        if (s.isEmpty()) throw ECodecError(QStringLiteral("JPEG decode: the picture has no pixels"));
        limits::checkPicture(s.width(), s.height(), "JPEG decode");
        d->size = s;
        break;
    }
    case imPng: {
        const QSize s = codec::pngSize(bytes);
        limits::checkPicture(s.width(), s.height(), "PNG decode");
        d->size = s;
        break;
    }
    case imBmp: {
        const QSize s = bmpSize(bytes);
        if (s.isEmpty()) return {};
        d->size = s;
        break;
    }
    case imGif: {
        // The size depends on the first frame's place, found by walking the
        // records before its pixels: a few bytes may promise a screen of
        // many megapixels, which is filled only when drawn.
        d->size = codec::gifSize(bytes);
        break;
    }
    }
    EncodedPicture p;
    p.d_ = std::move(d);
    return p;
}

EncodedPicture EncodedPicture::fromImage(TImageType type, const QImage& image) {
    if (image.isNull() || image.width() == 0 || image.height() == 0) return {};
    auto d = std::make_shared<Data>();
    d->type = type;
    d->size = image.size();
    d->pending = image;
    EncodedPicture p;
    p.d_ = std::move(d);
    return p;
}

TImageType EncodedPicture::type() const { return d_ ? d_->type : imBmp; }
QSize EncodedPicture::size() const { return d_ ? d_->size : QSize(0, 0); }
uint64_t EncodedPicture::key() const { return d_ ? d_->key : 0; }
bool EncodedPicture::failed() const { return d_ && !d_->error.isEmpty(); }
bool EncodedPicture::takeFailureReport() const {
    if (!failed() || d_->errorReported) return false;
    d_->errorReported = true;
    return true;
}

const QByteArray& EncodedPicture::bytes() const {
    static const QByteArray none;
    if (!d_) return none;
    if (d_->bytes.isEmpty() && !d_->pending.isNull()) {
        d_->bytes = picture::encode(d_->type, d_->pending);
        // From now on the bytes are the truth; the pixels are one more
        // decoded copy the cache may drop.
        cache().insert(d_->key, d_->pending, true);
        d_->pending = QImage();
    }
    return d_->bytes;
}

EncodedPicture EncodedPicture::as(TImageType type) const {
    if (!d_ || d_->type == type) return *this;
    std::shared_ptr<Data>& other = d_->other[type];
    if (!other) {
        const QImage pixels = decoded();
        EncodedPicture converted = fromImage(type, pixels);
        converted.bytes();
        other = converted.d_;
    }
    EncodedPicture p;
    p.d_ = other;
    return p;
}

QImage EncodedPicture::decoded(QSize atLeast, bool keep) const {
    if (!d_) return {};
    if (!d_->pending.isNull()) return d_->pending;
    if (!d_->error.isEmpty()) throw ECodecError(d_->error);
    const QSize full = d_->size;
    const bool whole = !atLeast.isValid() || atLeast.width() >= full.width() ||
                       atLeast.height() >= full.height() || d_->type != imJpg;
    QImage hit = cache().find(d_->key, atLeast, whole);
    if (!hit.isNull()) return hit;
    // Charged before the work, and outside the try below: a picture over a
    // drawing's decode budget is not damaged, only not drawn there.
    const QSize decodedSize = whole ? full : jpegScaledSize(full, atLeast);
    limits::chargeDecode(decodedSize.width(), decodedSize.height());
    QImage image;
    try {
        limits::PixelBudgetPause pause;
        if (whole) {
            image = picture::decode(d_->type, d_->bytes);
        } else {
            std::atomic_ref(RenderStats::counters().pictureDecodes)
                .fetch_add(1, std::memory_order_relaxed);
            image = codec::decodeJpegScaled(d_->bytes, atLeast);
        }
        if (image.isNull()) throw ECodecError(QStringLiteral("the picture has no pixels"));
    } catch (const Exception& e) {
        d_->error = QStringLiteral("The %1 picture of %2 x %3 pixels is damaged and cannot be "
                                   "shown or printed (%4)")
                        .arg(QLatin1String(typeLabel(d_->type)))
                        .arg(full.width())
                        .arg(full.height())
                        .arg(e.message());
        throw ECodecError(d_->error);
    }
    // The encoded bytes are not needed again until the next decode; a mapped
    // document gives their pages back, so printing many photos does not
    // gather the whole file in memory.
    if (d_->file) d_->file->release(d_->bytes);
    if (keep) cache().insert(d_->key, image, image.size() == full);
    return image;
}

namespace pictureCache {
void setBudget(int64_t bytes) { cache().setBudget(bytes); }
int64_t budget() { return cache().budget(); }
int64_t usedBytes() { return cache().used(); }
int entryCount() { return cache().count(); }
void clear() { cache().clear(); }
} // namespace pictureCache

namespace picture {

void setDrawErrorReporter(std::function<void(const QString&)> reporter) {
    drawErrorReporter() = std::move(reporter);
}

void decodeAhead(const std::vector<std::pair<EncodedPicture, QSize>>& wanted) {
    // One job per picture: two objects showing the same picture must not
    // decode it side by side (it remembers its failure in itself).
    std::vector<std::pair<EncodedPicture, QSize>> jobs;
    std::set<uint64_t> seen;
    for (const auto& [pic, size] : wanted) {
        if (pic.isNull() || pic.failed() || !seen.insert(pic.key()).second) continue;
        jobs.emplace_back(pic, size);
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t threads = std::min<size_t>(cores, jobs.size());
    if (threads <= 1) return; // the draws decode one by one anyway
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
            try {
                jobs[i].first.decoded(jobs[i].second);
            } catch (const Exception&) {
                // Remembered by the picture; said when it is drawn.
            } catch (...) {
                // Anything else (no memory) is left to the draw, which
                // decodes the picture again on its own and says why.
            }
        }
    };
    std::vector<std::thread> pool;
    try {
        for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: fewer hands do the same jobs.
    }
    work();
    for (auto& t : pool) t.join();
}

void reportDrawError(const QString& message) {
    if (drawErrorReporter()) drawErrorReporter()(message);
}

} // namespace picture
