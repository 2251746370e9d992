# cmake -DOUTPUT=<file> -DSOURCES=<file|file...> -P hancharacters.cmake
# Writes every character outside ASCII that the sources hold, in UTF-8, to OUTPUT: the characters
# the window's Han subset must draw. A source's ASCII is left out: the window's Latin font draws it.
set(characters "")
string(REPLACE "|" ";" sources "${SOURCES}")
foreach(source IN LISTS sources)
  file(READ "${source}" content)
  # Bytes are matched one by one: removing the ASCII ones leaves whole UTF-8 sequences behind.
  string(REGEX REPLACE "[ -~\t\r\n]+" "" content "${content}")
  string(APPEND characters "${content}")
endforeach()
file(WRITE "${OUTPUT}.new" "${characters}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
