#pragma once
// An object that saves itself to and loads itself from a stream. The base saves and loads nothing
// and reports false; derived classes override both.
#include "engine/core/Object.h"

namespace qel {

class Stream;

class DataObject : public Object {
public:
    DataObject() = default;

    virtual bool SaveToStream(Stream* stream);
    virtual bool LoadFromStream(Stream* stream);
};

}  // namespace qel
