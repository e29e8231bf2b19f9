# Runs inside `cmake --install` (the Debian package build's too), once the real
# prefix is known: writes the launcher, the menu entry and the manual page with the
# installed paths, then installs them like any other file, DESTDIR included.

function(installed_path out dir)
    if(IS_ABSOLUTE "${dir}")
        set(${out} "${dir}" PARENT_SCOPE)
    else()
        set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
    endif()
endfunction()

installed_path(launcher_dir "${QUASMOOR_GAMESDIR}")
installed_path(program_dir "${QUASMOOR_PROGRAMDIR}")
installed_path(data_dir "${QUASMOOR_DATADIR}")
installed_path(applications_dir "${QUASMOOR_APPLICATIONSDIR}")
installed_path(man_dir "${QUASMOOR_MANDIR}")

# Paths go into the launcher inside single quotes, which a quote in a path would end.
string(REPLACE "'" "'\\''" QUASMOOR_SH_PROGRAM "${program_dir}/quasmoor")
string(REPLACE "'" "'\\''" QUASMOOR_SH_DATA "${data_dir}")

# A menu entry's Exec: a path with reserved characters is quoted, and its quote,
# backquote, dollar and backslash escaped; then backslashes are doubled and a
# percent sign written twice, as the entry's string rules ask.
set(exec "${launcher_dir}/quasmoor")
if(NOT exec MATCHES "^[A-Za-z0-9/._+-]+$")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
    set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" QUASMOOR_DESKTOP_EXEC "${exec}")

set(QUASMOOR_MAN_DATA "${data_dir}")
# troff reads a backslash as an escape and a leading dot or quote as a request.
string(REPLACE "\\" "\\e" QUASMOOR_MAN_DATA "${QUASMOOR_MAN_DATA}")
string(REPLACE "-" "\\-" QUASMOOR_MAN_DATA "${QUASMOOR_MAN_DATA}")

# Each prefix gets its own scratch folder, so installs side by side cannot mix.
string(MD5 key "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(scratch "${QUASMOOR_SCRATCH}/${key}")
file(MAKE_DIRECTORY "${scratch}")
configure_file("${QUASMOOR_TEMPLATES}/quasmoor.sh.in" "${scratch}/quasmoor" @ONLY)
configure_file("${QUASMOOR_TEMPLATES}/quasmoor.desktop.in" "${scratch}/quasmoor.desktop" @ONLY)
configure_file("${QUASMOOR_TEMPLATES}/quasmoor.6.in" "${scratch}/quasmoor.6" @ONLY)
# -n leaves the name and time out, so the same sources give the same package.
execute_process(COMMAND gzip -9 -n -c "${scratch}/quasmoor.6"
    OUTPUT_FILE "${scratch}/quasmoor.6.gz" RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
    message(FATAL_ERROR "gzip could not compress the manual page")
endif()

file(INSTALL DESTINATION "${launcher_dir}" TYPE PROGRAM FILES "${scratch}/quasmoor")
file(INSTALL DESTINATION "${applications_dir}" TYPE FILE FILES "${scratch}/quasmoor.desktop")
file(INSTALL DESTINATION "${man_dir}" TYPE FILE FILES "${scratch}/quasmoor.6.gz")
