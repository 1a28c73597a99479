// Exported, so that the linker keeps it: 16 KiB more than the sample library.
extern "C" __declspec(dllexport) const unsigned char kChangedSamplePadding[16384] = {1};
