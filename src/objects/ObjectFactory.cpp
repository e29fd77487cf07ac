#include "objects/PriBase.h"
#include "objects/PriCarendar.h"
#include "objects/PriField.h"
#include "objects/PriImage.h"
#include "objects/PriLabel.h"
#include "objects/PriShape.h"

std::unique_ptr<TPriBase> CreateObject(int kind) {
    switch (kind) {
    case okText: return std::make_unique<TPriLabel>();
    case okImage: return std::make_unique<TPriImage>();
    case okField: return std::make_unique<TPriField>();
    case okShape: return std::make_unique<TPriShape>();
    case okLine: return std::make_unique<TPriLine>();
    case okPortal: return std::make_unique<TPriPortal>();
    case okCalendar: return std::make_unique<TPriCarendar>();
    default: return nullptr;
    }
}
