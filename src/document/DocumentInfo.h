#pragma once

#include <QJsonObject>

class DocumentCore;

// The whole document as JSON: header, paper, data-merge settings, and for
// each side its background and every object with its stored properties.
QJsonObject documentInfo(const DocumentCore& doc, int version, int saveForm);
