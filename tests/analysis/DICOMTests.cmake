# The DICOM reader's tests. tst_DICOMUtil writes its own fixtures with GDCM; it and
# tst_DICOMRobustness also read the real files of Debian's python3-pydicom package,
# which the fixture test fetch_pydicom_samples unpacks into this build tree first.
set(CORVANE_PYDICOM_DIR ${CMAKE_BINARY_DIR}/pydicom)
add_test(NAME fetch_pydicom_samples
  COMMAND ${CMAKE_COMMAND} -DDEST=${CORVANE_PYDICOM_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/FetchPydicomSamples.cmake)
set_tests_properties(fetch_pydicom_samples PROPERTIES FIXTURES_SETUP pydicom_samples TIMEOUT 300)

target_link_libraries(tst_DICOMUtil PRIVATE gdcmMSFF)
foreach(test tst_DICOMUtil tst_DICOMRobustness)
  target_compile_definitions(${test} PRIVATE
    CORVANE_PYDICOM_FILES="${CORVANE_PYDICOM_DIR}/usr/lib/python3/dist-packages/pydicom/data/test_files")
endforeach()
set_tests_properties(tst_DICOMUtil PROPERTIES FIXTURES_REQUIRED pydicom_samples)

# The damage sweep of tst_DICOMRobustness: some 4200 truncated and 4000 corrupted
# copies, each decoded by a process of its own (up to 8 at a time). Each of its two
# test functions runs in parts of about a thousand copies (CORVANE_SWEEP_PART), one
# CTest entry each, so that every run stays far below Qt Test's watchdog, which
# Qt 6.4 does not re-arm between the data rows of one run.
#
# On 15 cores with a load average of 25 to 40 (a full rebuild and other builds
# beside the suite) a part took up to 22 s in the Release build and up to 82 s in
# the sanitizer build. The function timeouts give a machine twice as slow as that
# loaded one more than three times what it would take; the CTest timeouts lie a
# minute above them, so that Qt Test's watchdog, which names the function and
# the row, comes first.
set(sweep_parts 4)
if(CORVANE_SANITIZE)
  # The sanitizers add most to the reader's in-process steps; one part of each
  # function (every 4th copy of every file, all kinds of damage) exercises them.
  # The whole sweep runs in the Release pass.
  set(sweep_parts_run 1)
  set(sweep_function_timeout 540)
else()
  set(sweep_parts_run ${sweep_parts})
  set(sweep_function_timeout 180)
endif()
math(EXPR sweep_ctest_timeout "${sweep_function_timeout} + 60")
math(EXPR sweep_function_timeout_ms "${sweep_function_timeout} * 1000")
foreach(function truncations corruptions)
  foreach(part RANGE 1 ${sweep_parts_run})
    set(name tst_DICOMRobustness_${function}_${part}of${sweep_parts})
    add_test(NAME ${name} COMMAND ${CORVANE_TEST_LAUNCHER} $<TARGET_FILE:tst_DICOMRobustness> ${function})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTEST_DISABLE_STACK_DUMP=1;CORVANE_SWEEP_PART=${part}/${sweep_parts};QTEST_FUNCTION_TIMEOUT=${sweep_function_timeout_ms}"
      TIMEOUT ${sweep_ctest_timeout}
      PROCESSORS 8
      FIXTURES_REQUIRED pydicom_samples)
  endforeach()
endforeach()
