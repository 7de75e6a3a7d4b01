// The entry point that the Windows loader calls on load, unload and thread
// notifications. It has nothing to set up or release, so it reports
// success for every reason. The parameters are the module handle, the
// reason and a reserved word.
#ifndef QV_MODULE_ENTRY_H
#define QV_MODULE_ENTRY_H

#if defined(_WIN32) && !defined(_WIN64)
#define QV_ENTRYCALL __stdcall
#else
#define QV_ENTRYCALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

int QV_ENTRYCALL DllMain(void *module, unsigned long reason, void *reserved);

#ifdef __cplusplus
}
#endif

#endif
