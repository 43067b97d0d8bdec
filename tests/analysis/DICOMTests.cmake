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
  set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED pydicom_samples)
endforeach()
# Thousands of damaged files, each decoded by a process of its own.
set_tests_properties(tst_DICOMRobustness PROPERTIES TIMEOUT 1200)
