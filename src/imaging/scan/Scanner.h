#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/Exception.h"

class TBigBitmap;

// A scanner error. The text is what the user is shown: "SANE: " and the
// status text of a failing call, or one of the fixed Japanese messages.
class EScanError : public Exception {
public:
    using Exception::Exception;
};

// The scan ended because it was cancelled (by the user or the device).
class EScanCancelled : public EScanError {
public:
    using EScanError::EScanError;
};

// Messages of the scanner layer.
namespace scantext {
inline const char16_t kNoScanner[] = u"スキャナーが見つかりません";
inline const char16_t kTransferFailed[] = u"転送中にエラー発生";
inline const char16_t kCancelled[] = u"キャンセルされました";
} // namespace scantext

// "SANE: " and libsane's text for a status code.
QString saneStatusText(int status);

struct TScanDevice {
    QString name; // what sane_open takes, e.g. "test:0"
    QString vendor;
    QString model;
    QString type;
};

enum class TScanMode { Color, Gray, Lineart };

// What the open device offers through the well-known options.
struct TScanCapabilities {
    QList<TScanMode> modes;
    // Either a list of resolutions or a range (min, max, step).
    QList<int> resolutionList;
    int minResolution = 0, maxResolution = 0, resolutionStep = 1;
    // The scan bed in millimetres; empty when the device has no area options.
    QRectF bedMm;
    bool hasPreview = false;
    bool hasResolution() const { return maxResolution > 0 || !resolutionList.isEmpty(); }
    // The allowed resolution nearest to dpi.
    int nearestResolution(int dpi) const;
};

struct TScanSettings {
    TScanMode mode = TScanMode::Color;
    int resolution = 300;
    // Millimetres from the bed's top-left; empty for the whole bed.
    QRectF areaMm;
    bool preview = false;
    // Bits per sample: 0 lets the mode decide (1 for line art, else 8).
    int depth = 0;
};

// Where a running scan is; written by the scanning thread, read by anyone.
struct TScanProgress {
    std::atomic<int64_t> bytesDone{0};
    std::atomic<int64_t> bytesTotal{0}; // 0 while unknown
    std::atomic<int> frame{0};
};

// The one scanner object of the process: libsane is initialised when it is
// made and left when it goes. Everything runs on one thread at a time; only
// Cancel may be called from another thread while Scan runs.
class TScanner {
public:
    TScanner();
    ~TScanner();
    TScanner(const TScanner&) = delete;
    TScanner& operator=(const TScanner&) = delete;

    // The devices libsane finds; asks again only with refresh (USB scanners
    // come and go) or on the first call.
    QList<TScanDevice> Devices(bool refresh = false);

    // The chosen source: what Acquire opens. Remembered by the caller.
    const QString& SourceName() const { return sourceName_; }
    void SetSourceName(const QString& name) { sourceName_ = name; }

    // Opens the device (closing another one first), the first one found for
    // an empty name; EScanError on failure or when there is no device.
    void Open(const QString& name);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }
    const QString& OpenName() const { return openName_; }

    TScanCapabilities Capabilities() const;

    // Sets the well-known options, starts the device and reads every frame
    // into bitmap: 1 bit for line art, 8-bit grey, 24-bit colour. EScanError
    // on failure, EScanCancelled when cancelled; bitmap is only replaced by
    // a complete picture.
    void Scan(const TScanSettings& settings, TBigBitmap& bitmap, TScanProgress* progress = nullptr);

    // Asks a running (or just starting) Scan to stop. The scanning thread
    // passes the request on to the device between two reads: several
    // backends are not safe against a cancel from another thread while a
    // read is in progress.
    void Cancel() { cancelRequested_ = true; }

    // Any option by its SANE name: a string, a bool, an int or a number
    // (fixed-point options). False when the device has no such settable
    // option or refuses the value.
    bool SetOption(const QString& name, const QVariant& value);
    QVariant Option(const QString& name) const;

private:
    int findOption(const char* name) const;
    void applySettings(const TScanSettings& settings);
    void readFrames(const TScanSettings& settings, TBigBitmap& bitmap, TScanProgress* progress);

    void* handle_ = nullptr;
    QString openName_;
    QString sourceName_;
    QList<TScanDevice> devices_;
    bool listed_ = false;
    std::atomic<bool> cancelRequested_{false};
};

// The shared scanner, made on first use.
TScanner& ScannerInstance();
// Frees the shared scanner (closing its device and leaving libsane); the
// next ScannerInstance starts libsane again, reading its configuration anew.
void ReleaseScannerInstance();
