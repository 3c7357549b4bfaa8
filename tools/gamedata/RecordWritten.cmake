# Records the SHA-256 of a file the game-data build wrote into the game folder, so that the build
# removes the file later only while it still holds those bytes (one the author put over it stays).
#
#   cmake -DFILE=<written file> -DRECORD=<record file> -P RecordWritten.cmake
file(SHA256 "${FILE}" hash)
file(WRITE "${RECORD}" "${hash}\n")
