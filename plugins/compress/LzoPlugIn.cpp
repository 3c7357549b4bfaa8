/*
 * Exports the handshake that gives the host the liblzo2 codec table.
 */
#include "plugins/compress/PlugInExports.h"

QEL_COMPRESS_PLUGIN(u"Lzo 压缩 (liblzo2)", qel::compress::FillLzoInterface)
