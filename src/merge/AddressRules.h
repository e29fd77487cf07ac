#pragma once

#include "objects/AddressSettings.h"

// The address rules of this folder (AddressText.h, CustomerBarcode.h) as
// the fields draw with them: record files hand these over with their
// records, since the objects may not use this folder themselves.
const TAddressRules& RecordAddressRules();
