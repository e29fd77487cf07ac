#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QList>

// The side bar's pictures file ("settings/stImage.ims"): a count, then each
// picture as a 64-bit length and its JPEG bytes. Throws (EStreamError,
// ECodecError, limits::ELimitError) on a damaged file; all its pictures
// together keep to a document's pixel budget.
QList<QImage> readSideImages(QByteArrayView data);
