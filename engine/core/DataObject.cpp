/*
 * Both bodies ignore their stream argument and write or read nothing.
 */
#include "engine/core/DataObject.h"

namespace qel {

bool DataObject::SaveToStream(Stream*) { return false; }

bool DataObject::LoadFromStream(Stream*) { return false; }

}  // namespace qel
