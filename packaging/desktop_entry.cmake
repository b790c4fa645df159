# Writes the desktop entry at install time, when the prefix is known for certain: it may be given
# to `cmake --install --prefix` after the build was configured.
# Inputs: TEMPLATE, OUTPUT, LAUNCHER (the launcher's absolute path under the final prefix).

# The Exec key quotes the path; inside quotes \ " ` $ are escaped with a backslash, and every
# backslash is then doubled once more as in any string value of the entry. A % is doubled.
set(path "${LAUNCHER}")
string(REPLACE "\\" "\\\\" path "${path}")
string(REPLACE "\"" "\\\"" path "${path}")
string(REPLACE "`" "\\`" path "${path}")
string(REPLACE "$" "\\$" path "${path}")
string(REPLACE "\\" "\\\\" path "${path}")
string(REPLACE "%" "%%" path "${path}")
set(SORVELIN_DESKTOP_EXEC "\"${path}\"")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
