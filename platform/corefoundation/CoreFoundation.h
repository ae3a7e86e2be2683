// The whole CoreFoundation stand-in in one include, as system code includes the framework's umbrella header.
#pragma once

#include "CFArray.h"
#include "CFBase.h"
#include "CFBundle.h"
#include "CFData.h"
#include "CFDictionary.h"
#include "CFNumber.h"
#include "CFPlugIn.h"
#include "CFPropertyList.h"
#include "CFRunLoop.h"
#include "CFStream.h"
#include "CFString.h"
#include "CFTree.h"
#include "CFURL.h"
#include "CFUUID.h"
#include "CFXMLNode.h"
#include "CFXMLParser.h"
