#include "plugins/compress/PlugInExports.h"

// Exports the handshake that gives the host the zlib codec table.
QEL_COMPRESS_PLUGIN(u"Zip 压缩 (zlib)", qel::compress::FillZipInterface)
