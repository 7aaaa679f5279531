# cmake -DINPUT=file -DOUTPUT=file.inc -P embed.cmake: the bytes of INPUT as a
# comma-separated list of C++ character literals, to include in an array.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," body "${hex}")
file(WRITE ${OUTPUT}.tmp "// Generated from ${INPUT}; do not edit.\n${body}\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
