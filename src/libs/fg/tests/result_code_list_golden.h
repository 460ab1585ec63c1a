#pragma once

// The complete code list as support sees it.
inline constexpr const char* resultCodeListGolden = R"golden(0: detailed error description was not set!

3: generic network error occured!

4: server not yet initialised!

5: no image to copy found!

6: error while snapping an image!

7: image snap failed!

8: can't stop live video!

9: can't switch camera!

10: waiting for camera signal failed!

11: releasing live video buffer failed!

12: can't close frame grabber device!

13: can't set new camera trigger mode!

14: can't start live video!

15: can't shrink image depth to 8bit!

16: can't linearize lookup tables!

17: can't set new shutter interval!

18: can't switch to b/w images!

19: can't switch to color images!

20: frame grabber device driver software too old!

21: can't open frame grabber device!

22: can't set default camera configuration!

23: can't set new image timeout period!

24: can't use different grabber boards together!

25: can't find farme rate string in config file!

26: new frame rate out of range!

27: can't find min exposure time string!

28: can't find max exposure time string!

29: exposure time range exeeds the limits!

30: can't set new camera configuration!

31: can't setermine raw image size!

32: can't determine overall image size!

33: can't get image width!

34: can't get image height!

35: can't map live video buffer!

36: can't allocate average buffers!

37: can't lock image buffers in memory!

38: can't snap so much images at once!

39: can't set software trigger pulse!

40: image transfer failed!

41: can't finish image transfer!

42: error while waiting for new images!

43: error while set/reset snap cycle!

44: can't access bus topology file!

45: camera color coding id invalid!

46: error due to camera handle problems!

47: can't get more imformation from port!

48: can't convert id to index!

49: can't convert index to id!

50: no furhter camera information available!

51: camera's id isn't as requested!

52: camera number problems!

53: can't init camera!

54: shutter value invalid!

55: trigger value invalid!

56: can't set new shutter value!

57: can't set new trigger mode!

58: invalid image depth!

59: bandwidth allocation failed!

60: bandwidth deallocation failed!

61: invalid packet size!

62: can't setup (dma) image transfer!

63: can't setup (normal) image transfer!

64: can't set to trigger ode 3!

65: can't switch trigger on!

66: can't start iso image transmission!

67: can't stop iso image transmission!

68: can't switch trigger off!

69: can't abort listen mode!

70: can't release camera (dma)!

71: can't release camera (normal)!

72: can't switch to trigger mode 1!

73: can't start 'one shot' image acquisition!

74: can't initiate 'single capture' mode

75: can't create serial port lock file!

76: can't write pid to lockfile!

77: can't open serial port!

78: can't get serial port attributes!

79: can't set serial port attributes!

80: can't set serial port to blocking mode!

81: can't flush serial input queue!

82: can't close serial port!

83: can't drain serial output queue!

84: wrong controller device type, controller device switched off, sensor head not connected or stepper motor problems!

85: can't make reference movement!

86: new position not reached!

87: wrong controller device type, controller device switched off, sensor head not connected or stepper motor problems!

88: wrong controller device type, controller device switched off, sensor head not connected or stepper motor problems!

89: can't start systems health check!

90: can't start working time counting!

91: can't switch main lamp off!

92: can't reboot device driver!

93: can't sync statistics to nvram!

94: can't move back to reference position!

95: phase factors invalid!

96: can't read statistics and/or setup!

97: can't access parameter save file!

98: can't determine software version!

99: device driver software too old!

100: can't get device driver software version!

101: can't determine hardware type!

102: can't parse the hardware type string!

103: can't find system's hardware type!

104: the device driver isn't an vexo driver!

105: unknown hardware type found!

106: can't set main lamp light value!

107: can't switch main lamp on or off!

108: can't set retro lamp light value!

109: can't switch retro lights on or off!

110: new position not yet valid!

111: too many retries while waiting for new position!

112: can't move up slide!

113: can't move down slide!

114: can't move slide!

115: can't determine current slide position!

116: can't make reference movement!

117: can't install signal handler!

118: can't activate timer event!

119: can't write to serial port!

120: can't read from serial port!

121: timeout while sending serial command!

122: can't parse asynchronous message!

123: this isn't an asnyc message!

124: this async message sender is unknown!

125: the sync message level isn't supported!

126: can't parse the async error string!

127: warning form health subsystem send!

128: error from health subsystem send!

129: warning from statistics subsystem send!

130: error from statistics subsystem send!

131: invalid event received!

132: warning from remote subsystem send!

133: error from remote subsystem send!

134: can't initialize head/driver eeprom!

135: can't write slide calibration to eeprom!

136: can't register additional program exit handler!

137: the serial connection is broken!

138: choose at least one grabber board to use!

139: no itifg device driver loaded!

140: itifg device driver version does not match!

141: can't set default camera configuration!

142: error while reading camera configuration file!

143: error while loading grabber fpga config file!

144: no color images supported yet!

145: error while reading images during snap!

146: error settting VDS single snap to buffer!

147: error while transfering buffered image from cam!

148: shutter value out of range!

149: main lamp housing overheated!

150: control cable disconnected!

151: power cable disconnected!

152: main lamp fan out of order!

153: stepper motor power amp overload!

154: serial port already used

155: Firewire Module Firmwareversion too old!

156: TBox didn't answer!

157: Switching TBox serial port speed to 115200 failed!

158: Transmission of File to TBox failed!

159: Starting TBox failed!

160: Stopping TBox failed!

161: Setting Clock on TBox failed!

162: Setting serial port speed failed!

163: Can't determine 'full power' support!

164: Can't parse 'full power' decision!

165: Can't switch on/off laser lights!

166: Can't read from network socket!

167: Can't write to network socket!

168: Can't bind to network socket

169: Can't connect to network socket

170: Can't close network socket

171: Can't transfer file(s) over network

172: Triggerlist has errors

173: Cannot convert String to ipv4 Address

174: No external trigger possible

175: No fast snap possible

176: TBox Software too old.

177: can't determine offset in image buffer.

178: old pcdig camera hardware not longer supported!

185: old pcdig camera hardware not longer supported!

179: serial device vexo old not longer supported!

180: serial device vexo new not longer supported!

181: fire wire is not supported on this platform!

182: old unsupported framegrabber hardware found! remove old framegrabber hardware from your computer!

183: not enough memory for at least 1 image to snap

287: can't get lamp max. shutter time


286: can't get lamp cooldown time


285: can't set lamp shutter to pos 0/25/100%


284: can't get actual lamp temperature


283: can't get remaining lamp warmup time


200: setting of brenn laser failed

201: setting of brenn laser failed

202: getting log of brenn failed

203: wrong sensor type connected

204: shutdown of brenn failed

205: slide movement of brenn failed

206: get slide position of brenn failed

207: get slide status of brenn failed

208: get slide parameter of brenn failed

209: set slide parameter of brenn failed

210: get statistics of brenn failed

211: can't bind to brenn network socket

212: can't connect to brenn network device

213: can't read from brenn network socket

214: can't write to brenn network socket

215: declaring of master failed cause of another existing connection to the sensor

216: parsing of sensor software version failed

217: requested sensor software version not valid

220: generic brenn health daemon error

221: brenn health daemon: fan is out of order

222: brenn health daemon: temperature too high

223: brenn health daemon: motor is out of order

224: brenn health daemon: lamp shows disfunctionalities

225: brenn health daemon: watchdog failed

226: brenn health daemon: it seems that lamp achieved end of lifetime. please replace lamp

231: brenn keep alive: keep alive signals are broken

280: setting of tolvik trigger mode failed

281: setting of tolvik trigger rate failed

282: executing tolvik trigger impulse failed

322: the triggerbox device is not supported for this operating system. please check configuration with sensor -> configure hardware.
321: the sensor controller device is not supported for this operating system. please check configuration with sensor -> configure hardware.


320: the vexo device is not supported for this operating system. please check configuration with sensor -> configure hardware.


312: Triggerbox cannot set analog output level.


311: Triggerbox cannot stop constant triggerrate.


310: Triggerbox cannot start constant triggerrate.


240:stopping baumer camera failed

241:starting baumer camera failed

242:Ringbuffer allocation failed

243:Setting exposure time failed

244:Switching camera mode failed

245:starting data capture failed

246:Registering image notification handler failed

247:Stopping data capture failed

250:Enabling/Disabling test pattern failed

251:Initialization of FXLib failed

252:Getting camera device information failed

253:Failed to enumerate camera devices

254:Installation of firewire exception handler failed

269:No cameras connected

249:Opening connection to camera failed

255:Failed to query supported image formats

256:Dual-TAB-mode not supported

257:Switching to dual-TAB-mode failed

258:Setting gain factor failed

259:Setting black offset failed

260:Got an invalid shutter range

261:Entering sequence mode failed

262:Leaving sequence mode failed

263:Trigger rate is too fast

264:Got no image descriptor from FXLib

265:Last image is corrupt

266:Error releasing image data pointer

267:Error getting image data pointer

268:Can't trigger camera

270:Trigger timeout

271:firewire device removed. don't remove cameras during operation

272:firewire device added. don't add other firewire devices

273:firewire bus reset occured. don't disconnect or connect any devices

274:firewire watchdog event occured

275:other firewire bus error

276:less trigger signals occured than expected

277:enabling/disabling dual-output failed

278:changing image format (full-frame, 2x2-binning, 4x4-binning) failed

279:readout of defect pixel map (401 only) failed

300:lock file is not readable

301:another server is running

302:creation of lock file failed

184:no live video counter implemented

1240:stopping bgapi camera failed

1241:starting bgapi camera failed

1242:Ringbuffer allocation failed

1243:Setting exposure time failed

1244:Switching camera mode failed

1245:starting data capture failed

1246:Registering image notification handler failed

1247:Stopping data capture failed

1250:Enabling/Disabling test pattern failed

1251:Initialization of FXLib failed

1252:Getting camera device information failed

1253:Failed to enumerate camera devices

1254:Installation of ethernet exception handler failed

1269:No cameras connected

1249:Opening connection to camera failed

1255:Failed to query supported image formats

1256:Dual-TAB-mode not supported

1257:Switching to dual-TAB-mode failed

1258:Setting gain factor failed

1259:Setting black offset failed

1260:Got an invalid shutter range

1261:Entering sequence mode failed

1262:Leaving sequence mode failed

1263:Trigger rate is too fast

1264:Got no image descriptor from FXLib

1265:Last image is corrupt

1266:Error releasing image data pointer

1267:Error getting image data pointer

1268:Can't trigger camera

1270:Trigger timeout

1271:ethernet device removed. don't remove cameras during operation

1272:ethernet device added. don't add other ethernet devices

1273:ethernet plug and play event occured. don't disconnect or connect any devices

1274:ethernet watchdog event occured

1275:other ethernet error

1276:less trigger signals occured than expected

1277:enabling/disabling dual-output failed

1278:changing image format (full-frame, 2x2-binning, 4x4-binning) failed

1279:readout of defect pixel map (401 only) failed

1280:can't set loadable module srearch path

1281:can't enumerate available acquistion systems

1282:can't create acquisition system

1283:can't open acquisition system

1284:can't close acquisition system

1285:can't create camera

1286:can't register notification handler

1287:can't set strobe output

1288:can't create image

1289:can't release image

1290:can't set image

1291:can't adjust trigger input

1292:can't clean image counter

1293:camera firm-/hardware version not sufficient

1294:wrong/no camera device driver installed

65536: snap failed.

65537: tracking mode is active already.

65538: tracking mode is not active.

65539: found duplicate marker id.

65540: marker cannot be tracked.

65541: cannot find marker with the given id.

65542: enable trigger listening mode.

65543: disable trigger listening mode.

65545: client result notification failed.

65544: hardware trigger is not available.

65546: error saving stage files.

65547: error sending data to protocol application.

65548: illegal value in command parameters.

65549: cannot start without reference images.

131072: software trigger mode is active already.

196609: communication with sensor controller has failed.

196610: sensor controller command error.

196611: there is no sensor controller connected.

196612: there is no slave sensor controller connected.

196614: the slave sensor controller version is different from the master sensor controller version.196615: a full featured sensor controller is required, but a light sensor controller is connected.

196616: a light featured sensor controller is required, but a full featured sensor controller is connected.

196617: cannot declare a master connection. make sure no other client is using the sensor controller.

196618: sensor controller version does not match. please update the sensor controller.

)golden";
