// The XML parser of the CoreFoundation stand-in, built on Qt's stream reader: whole documents into CFXMLTree
// form and back to text.
//
// What the parser refuses, since its input comes from files a user may have been sent: documents larger than
// 16 MB, elements nested deeper than 64 levels, any document type declaration (the only way to declare entities,
// and so to build "billion laughs" expansions) and references to undeclared entities. Predefined and character
// references are replaced in text; text between two tags (comments and CDATA aside) is one node, of type
// whitespace when it holds nothing else; CDATA sections stay CDATA nodes.
#pragma once

#include "CFData.h"
#include "CFXMLNode.h"

enum : CFOptionFlags { kCFXMLParserNoOptions = 0 };

// Keys of the error dictionary of CFXMLTreeCreateFromDataWithError.
extern const CFStringRef kCFXMLTreeErrorDescription;  // string
extern const CFStringRef kCFXMLTreeErrorLineNumber;   // number, from 1
extern const CFStringRef kCFXMLTreeErrorLocation;     // number: the column on that line, from 1

// The document tree (its root node has type kCFXMLNodeTypeDocument), or null when the data is not a
// well-formed document or breaks a limit above. dataSource becomes the document info's source URL. Options are
// ignored: none of the parser's options changes what these documents give.
CFXMLTreeRef CFXMLTreeCreateFromData(CFAllocatorRef allocator, CFDataRef xmlData, CFURLRef dataSource,
                                     CFOptionFlags parseOptions, CFIndex versionOfNodes);
// The same; on failure, when errorDict is not null, a new dictionary saying why (the caller releases it).
CFXMLTreeRef CFXMLTreeCreateFromDataWithError(CFAllocatorRef allocator, CFDataRef xmlData, CFURLRef dataSource,
                                              CFOptionFlags parseOptions, CFIndex versionOfNodes,
                                              CFDictionaryRef* errorDict);
// Reads the whole file the URL names (its path is a path on this host) and parses it; null when the file cannot
// be read or is larger than the limit.
CFXMLTreeRef CFXMLTreeCreateWithDataFromURL(CFAllocatorRef allocator, CFURLRef dataSource, CFOptionFlags parseOptions,
                                            CFIndex versionOfNodes);
// The tree as UTF-8 XML text: each node as it was read (attributes in their order, CDATA as CDATA, whitespace
// as it was), with text and attribute values escaped where XML needs it. Null for a tree nested deeper than the
// parser's limit.
CFDataRef CFXMLTreeCreateXMLData(CFAllocatorRef allocator, CFXMLTreeRef xmlTree);
