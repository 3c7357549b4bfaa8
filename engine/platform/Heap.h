#pragma once
// How the process's heap gives memory back to the system.

namespace qel::platform {

// Called once at the start of the program, before the first large block. Blocks of 128 KiB and
// more (picture layers, their textures, decoded frames, archive reads) get pages of their own,
// which go back to the system when they are freed, wherever they lay in the heap; the heap keeps
// at most 1 MiB of free space at its top for the small blocks that come and go every frame.
// Without this the allocator moves its limit up after the first large free and later large
// blocks stay resident once freed, behind any small block that is still in use above them.
void KeepLargeBlocksApart();

}  // namespace qel::platform
