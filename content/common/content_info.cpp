// Anchors ondrisk_content, the library of sources that the content generators write.
namespace ondrisk_content {
extern const char version[] = "ondrisk content";
}
