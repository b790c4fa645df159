// Every outside function, each answering with a value that tells the caller which one ran.
extern "C" {
#define EXPORT __attribute__((visibility("default")))
EXPORT int QTTSInit(const char*) {
  return 101;
}
EXPORT const char* QTTSSessionBegin(const char*, int* error_code) {
  if (error_code != nullptr)
    *error_code = 0;
  return "fake-session";
}
EXPORT int QTTSTextPut(const char*, const char*, int length, const char*) {
  return length;
}
EXPORT const void* QTTSAudioGet(const char*, int* length, int* status, int*) {
  *length = 0;
  *status = 2;
  return nullptr;
}
EXPORT int QTTSSessionEnd(const char*, const char*) {
  return 104;
}
#ifndef FAKE_WITHOUT_QTTSFINI
EXPORT int QTTSFini() {
  return 105;
}
#endif
EXPORT int SkinH_AttachRes(const unsigned char*, int length, const char*, int, int, int) {
  return length;
}
}
