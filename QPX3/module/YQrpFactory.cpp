/*
 * Deletes the factory with its last reference and clears the static pointer to it.
 */
#include "module/YQrpFactory.h"

YQrpFactory* YQrpFactory::sQrpFactory = nullptr;

YQrpFactory::~YQrpFactory()
{
    if (sQrpFactory == this)
        sQrpFactory = nullptr;
}

long YQrpFactory::Release()
{
    if (refCount == 1) {
        refCount = 0;
        delete this;
        return 0;
    }
    return --refCount;
}
