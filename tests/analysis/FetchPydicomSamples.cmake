# cmake -DDEST=<dir> -P FetchPydicomSamples.cmake
# Unpacks Debian's python3-pydicom package, which ships real DICOM test files, into
# <dir> without installing anything (apt-get download + dpkg-deb -x). The files then
# lie in <dir>/usr/lib/python3/dist-packages/pydicom/data/test_files.
if(NOT DEST)
  message(FATAL_ERROR "usage: cmake -DDEST=<dir> -P FetchPydicomSamples.cmake")
endif()
set(files "${DEST}/usr/lib/python3/dist-packages/pydicom/data/test_files")
if(EXISTS "${DEST}/unpacked" AND EXISTS "${files}/MR_small.dcm")
  return()
endif()

file(REMOVE_RECURSE "${DEST}")
file(MAKE_DIRECTORY "${DEST}/download")

macro(download_package)
  execute_process(COMMAND apt-get download python3-pydicom
    WORKING_DIRECTORY "${DEST}/download"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  file(GLOB packages "${DEST}/download/python3-pydicom_*.deb")
endmacro()

download_package()
if(NOT result EQUAL 0 OR NOT packages)
  # A machine that has every package installed can still have empty package lists
  # (tools/install.sh updates them only when it installs something), and then
  # apt-get download knows of no package at all: update the lists and try again.
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(update apt-get update -qq)
  if(NOT uid STREQUAL "0")
    # Non-interactive: a password prompt would wait unseen under CTest.
    set(update sudo -n ${update})
  endif()
  list(JOIN update " " update_text)
  message(STATUS "apt-get download python3-pydicom failed; running ${update_text}")
  execute_process(COMMAND ${update}
    RESULT_VARIABLE update_result OUTPUT_VARIABLE update_output ERROR_VARIABLE update_output)
  download_package()
  if(NOT result EQUAL 0 OR NOT packages)
    message(FATAL_ERROR "Cannot fetch Debian's python3-pydicom package, whose DICOM files the "
      "DICOM tests read: apt-get download python3-pydicom failed, also after "
      "${update_text} (exit status ${update_result}):\n${update_output}\n${output}")
  endif()
endif()
list(GET packages 0 package)
execute_process(COMMAND dpkg-deb -x "${package}" "${DEST}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT EXISTS "${files}/MR_small.dcm")
  message(FATAL_ERROR "Cannot unpack ${package} (dpkg-deb -x), or it holds no "
    "pydicom/data/test_files/MR_small.dcm:\n${output}")
endif()
file(TOUCH "${DEST}/unpacked")
message(STATUS "pydicom test files in ${files}")
