#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>

class DocumentCore;
class EncodedPicture;

// Where the description puts the bytes of a picture when it is asked to:
// given the picture and a name for it without extension
// ("front-background", "back-object-2" for objects[2] of the back), it
// keeps the bytes somewhere and returns the file name that the description
// gives as the picture's "file", so that build takes the same picture
// back. It may throw to stop the description.
using PictureSink = std::function<QString(const EncodedPicture& picture, const QString& name)>;

// The whole document as JSON: header, paper, data-merge settings, and for
// each side its background and every object with its stored properties.
// Pictures are described by their size only, unless `pictures` is given:
// then each one also names the file it was handed to.
QJsonObject documentInfo(const DocumentCore& doc, int version, int saveForm,
                         const PictureSink& pictures = {});
