#pragma once

#include <cstring>
#include <dlfcn.h>
#include <link.h>

// Mesa unloads its DRI driver when Qt closes the X display, before the leak
// checker runs at exit; the driver's own leaks then show up from an unknown
// module that no suppression can name. Keeping every loaded driver resident
// lets the suppression file name them. Call while the QApplication still lives
// (cleanupTestCase); outside AddressSanitizer builds it does nothing.
inline void keepGLDriversLoaded()
{
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}
