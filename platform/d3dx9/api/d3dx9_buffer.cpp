/* ID3DXBuffer on ComObject: a byte vector that counts as a live object. */
#include "api/d3dx9_buffer.h"

#include "com_object.h"

#include <new>
#include <vector>

// create_d3dx_buffer copies the bytes into a reference-counted object that owns them, so the
// caller's memory need not outlive the call.
extern "C" const IID IID_ID3DXBuffer = {0x8ba5fb08, 0x5195, 0x40e2, {0xac, 0x58, 0x0d, 0x98, 0x9c, 0x3a, 0x01, 0x02}};

namespace {

class Buffer : public ComObject<ID3DXBuffer> {
public:
    Buffer(const void *data, size_t size)
        : ComObject<ID3DXBuffer>(IID_ID3DXBuffer),
          bytes_(static_cast<const char *>(data), static_cast<const char *>(data) + size)
    {
    }
    // An empty vector's data() may or may not be null, so the empty case is answered explicitly.
    LPVOID STDMETHODCALLTYPE GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
    DWORD STDMETHODCALLTYPE GetBufferSize() override { return (DWORD)bytes_.size(); }

private:
    std::vector<char> bytes_;
};

}  // namespace

ID3DXBuffer *create_d3dx_buffer(const void *data, size_t size) { return new (std::nothrow) Buffer(data, size); }
