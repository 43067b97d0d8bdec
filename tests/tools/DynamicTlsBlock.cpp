// A library loaded at run time with a thread-local block of its own, as Mesa's
// libglapi has: the loader allocates such a block with malloc on its first use.
thread_local char block[16];

extern "C" char* dynamicTlsBlock()
{
    return block;
}
