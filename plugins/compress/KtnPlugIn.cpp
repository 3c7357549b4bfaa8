/*
 * Exports the handshake that gives the host the KTN codec table.
 */
#include "plugins/compress/PlugInExports.h"

QEL_COMPRESS_PLUGIN(u"KTN 缩略图压缩", qel::compress::FillKtnInterface)
