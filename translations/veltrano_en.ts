<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>ChannelEdits</name>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>%1 %2 %3</source>
        <translation>%1 %2 %3</translation>
    </message>
    <message>
        <source>%1: %2 → %3</source>
        <translation>%1: %2 → %3</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>ChannelPage</name>
    <message>
        <source>增益:</source>
        <translation>Gain:</translation>
    </message>
    <message>
        <source>频率:</source>
        <translation>Freq:</translation>
    </message>
    <message>
        <source>Q值:</source>
        <translation>Q:</translation>
    </message>
    <message>
        <source>左声道</source>
        <translation>LEFT</translation>
    </message>
    <message>
        <source>右声道</source>
        <translation>RIGHT</translation>
    </message>
    <message>
        <source>左声道高通</source>
        <translation>Left HPF</translation>
    </message>
    <message>
        <source>左声道低通</source>
        <translation>Left LPF</translation>
    </message>
    <message>
        <source>右声道高通</source>
        <translation>Right HPF</translation>
    </message>
    <message>
        <source>右声道低通</source>
        <translation>Right LPF</translation>
    </message>
    <message>
        <source>音乐音量</source>
        <translation>Music</translation>
    </message>
    <message>
        <source>中置声道高通</source>
        <translation>Centre HPF</translation>
    </message>
    <message>
        <source>中置声道低通</source>
        <translation>Centre LPF</translation>
    </message>
    <message>
        <source>左环绕</source>
        <translation>LEFT</translation>
    </message>
    <message>
        <source>右环绕</source>
        <translation>RIGHT</translation>
    </message>
    <message>
        <source>左环绕高通</source>
        <translation>Left HPF</translation>
    </message>
    <message>
        <source>左环绕低通</source>
        <translation>Left LPF</translation>
    </message>
    <message>
        <source>右环绕高通</source>
        <translation>Right HPF</translation>
    </message>
    <message>
        <source>右环绕低通</source>
        <translation>Right LPF</translation>
    </message>
    <message>
        <source>超重低音高通</source>
        <translation>Sub HPF</translation>
    </message>
    <message>
        <source>超重低音低通</source>
        <translation>Sub LPF</translation>
    </message>
    <message>
        <source>音乐</source>
        <translation>MUSIC</translation>
    </message>
    <message>
        <source>音乐高通</source>
        <translation>HPF</translation>
    </message>
    <message>
        <source>音乐低通</source>
        <translation>LPF</translation>
    </message>
    <message>
        <source>环绕左高通</source>
        <translation>Left HPF</translation>
    </message>
    <message>
        <source>环绕左低通</source>
        <translation>Left LPF</translation>
    </message>
    <message>
        <source>环绕右高通</source>
        <translation>Right HPF</translation>
    </message>
    <message>
        <source>环绕右低通</source>
        <translation>Right LPF</translation>
    </message>
</context>
<context>
    <name>Connection</name>
    <message>
        <source>尝试串口%1连接到效果器</source>
        <translation>Connecting to the processor on serial port %1</translation>
    </message>
    <message>
        <source>打开串口%1失败</source>
        <translation>Could not open serial port %1</translation>
    </message>
    <message>
        <source>串口%1发送握手信息失败</source>
        <translation>Could not send the handshake on serial port %1</translation>
    </message>
    <message>
        <source>串口%1握手数据不正确</source>
        <translation>Wrong handshake reply on serial port %1</translation>
    </message>
    <message>
        <source>联机成功</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>没有联机</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>设备不再接收数据，正在等待设备重新连接</source>
        <translation>The device no longer takes data; waiting for it to connect again</translation>
    </message>
    <message>
        <source>与设备的连接已断开，正在等待设备重新连接</source>
        <translation>The connection to the device was lost; waiting for it to connect again</translation>
    </message>
    <message>
        <source>%1；%2</source>
        <translation>%1; %2</translation>
    </message>
    <message>
        <source>有%1条修改没有送到设备，设备中的数值可能不是最新的</source>
        <translation>Edits that did not reach the device: %1; its values may be out of date</translation>
    </message>
    <message>
        <source>尝试通过 %1 连接到效果器</source>
        <translation>Connecting to the processor through %1</translation>
    </message>
    <message>
        <source>连接 %1 失败</source>
        <translation>Could not connect to %1</translation>
    </message>
    <message>
        <source>向 %1 发送握手信息失败</source>
        <translation>Could not send the handshake to %1</translation>
    </message>
    <message>
        <source>%1 的握手数据不正确 (请检查串口服务器的串口设置: 57600 8N1)</source>
        <translation>Wrong handshake reply from %1 (check the serial settings of the server: 57600 8N1)</translation>
    </message>
    <message>
        <source>没有联机 (%1)</source>
        <translation>Not connected (%1)</translation>
    </message>
    <message>
        <source>设备没有应答，正在等待设备重新连接</source>
        <translation>The device does not answer; waiting for it to connect again</translation>
    </message>
    <message>
        <source>设备或串口服务器发送的数据过多，正在等待设备重新连接</source>
        <translation>The device or server floods the line; waiting for it to connect again</translation>
    </message>
    <message>
        <source>串口服务器不停地要求 telnet 协商，正在等待设备重新连接</source>
        <translation>The server&apos;s telnet negotiation never ends; waiting for the device</translation>
    </message>
</context>
<context>
    <name>DifferenceList</name>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>%1  %2: %3 → %4</source>
        <translation>%1  %2: %3 → %4</translation>
    </message>
    <message>
        <source>页面</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>本机 → 对方</source>
        <translation>This computer → other</translation>
    </message>
    <message>
        <source>只取这些</source>
        <translation>Take Only These</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>与%1的不同</source>
        <translation>Differences from %1</translation>
    </message>
    <message>
        <source>%1 → %2</source>
        <translation>%1 → %2</translation>
    </message>
    <message>
        <source>没有不同的参数</source>
        <translation>No parameters differ</translation>
    </message>
    <message>
        <source>%1个参数不同</source>
        <translation>%1 parameters differ</translation>
    </message>
</context>
<context>
    <name>EditUndo</name>
    <message>
        <source>没有可以撤销的操作</source>
        <translation>Nothing to undo</translation>
    </message>
    <message>
        <source>撤销: %1</source>
        <translation>Undo: %1</translation>
    </message>
    <message>
        <source>没有可以重做的操作</source>
        <translation>Nothing to redo</translation>
    </message>
    <message>
        <source>重做: %1</source>
        <translation>Redo: %1</translation>
    </message>
</context>
<context>
    <name>FilterImport</name>
    <message>
        <source>请选择目标声道</source>
        <translation>Choose the channel to import into</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>导入滤波器: %1</source>
        <translation>Import filters: %1</translation>
    </message>
    <message>
        <source>文件的响应:</source>
        <translation>File response:</translation>
    </message>
    <message>
        <source>导入后的响应:</source>
        <translation>After the import:</translation>
    </message>
    <message>
        <source>频段%1: %2 → %3</source>
        <translation>Band %1: %2 → %3</translation>
    </message>
    <message>
        <source>Equalizer APO 滤波器</source>
        <translation>Equalizer APO filters</translation>
    </message>
    <message>
        <source>REW 滤波器设置</source>
        <translation>REW filter settings</translation>
    </message>
    <message>
        <source>没有导出: %1 (%2)</source>
        <translation>Not exported: %1 (%2)</translation>
    </message>
    <message>
        <source>导入滤波器</source>
        <translation>Import Filters</translation>
    </message>
    <message>
        <source>正在计算%1的频段...</source>
        <translation>Working out the bands of %1...</translation>
    </message>
    <message>
        <source>预览已取消</source>
        <translation>Preview cancelled</translation>
    </message>
    <message>
        <source>%1（测量数据请用“导入测量...”导入）</source>
        <translation>%1 (import a measurement with “Import measurement...”)</translation>
    </message>
    <message>
        <source>导出滤波器: %1 → %2</source>
        <translation>Filters exported: %1 → %2</translation>
    </message>
</context>
<context>
    <name>FrameMonitor</name>
    <message>
        <source>命令 %1</source>
        <translation>command %1</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>start</translation>
    </message>
    <message>
        <source>握手</source>
        <translation>handshake</translation>
    </message>
    <message>
        <source>查询</source>
        <translation>poll</translation>
    </message>
    <message>
        <source>调音数据块</source>
        <translation>tuning block</translation>
    </message>
    <message>
        <source>设备数据 %1</source>
        <translation>device frame %1</translation>
    </message>
    <message>
        <source>拒收 %1</source>
        <translation>rejected %1</translation>
    </message>
    <message>
        <source>未知字节</source>
        <translation>unknown bytes</translation>
    </message>
    <message>
        <source>参数%1/%2</source>
        <translation>parameter %1/%2</translation>
    </message>
    <message>
        <source>通讯监视</source>
        <translation>Frame Monitor</translation>
    </message>
    <message>
        <source>筛选:</source>
        <translation>Filter:</translation>
    </message>
    <message>
        <source>参数或类型</source>
        <translation>parameter or type</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>保存为文本...</source>
        <translation>Save as Text...</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>数值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>out</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>in</translation>
    </message>
    <message>
        <source>%1个数值</source>
        <translation>%1 values</translation>
    </message>
    <message>
        <source>%1 字节</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source>等待了 %1 ms</source>
        <translation>waited %1 ms</translation>
    </message>
    <message>
        <source>保存通讯记录</source>
        <translation>Save the Traffic</translation>
    </message>
    <message>
        <source>文本文件|*.txt|所有文件|*.*||</source>
        <translation>Text files|*.txt|All files|*.*||</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>锁键</source>
        <translation>Lock keys</translation>
    </message>
    <message>
        <source>开锁</source>
        <translation>Unlock keys</translation>
    </message>
    <message>
        <source>联调模式</source>
        <translation>Joint tuning</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>保存与调用</source>
        <translation>Save and load</translation>
    </message>
    <message>
        <source>保存到设备</source>
        <translation>Save to device</translation>
    </message>
    <message>
        <source>保存到电脑</source>
        <translation>Save to computer</translation>
    </message>
    <message>
        <source>从电脑调出</source>
        <translation>Load from computer</translation>
    </message>
    <message>
        <source>复位</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>导入滤波器...</source>
        <translation>Import filters...</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>话筒相位调节</source>
        <translation>Mic phase</translation>
    </message>
    <message>
        <source>0度</source>
        <translation>0°</translation>
    </message>
    <message>
        <source>180度</source>
        <translation>180°</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>前置声道话筒</source>
        <translation>Front mic</translation>
    </message>
    <message>
        <source>中置声道话筒</source>
        <translation>Centre mic</translation>
    </message>
    <message>
        <source>后环声道话筒</source>
        <translation>Rear mic</translation>
    </message>
    <message>
        <source>侧环声道话筒</source>
        <translation>Side mic</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>导入测量...</source>
        <translation>Import measurement...</translation>
    </message>
    <message>
        <source>自动均衡</source>
        <translation>Auto EQ</translation>
    </message>
    <message>
        <source>清除测量</source>
        <translation>Clear measurement</translation>
    </message>
    <message>
        <source>导出滤波器...</source>
        <translation>Export filters...</translation>
    </message>
    <message>
        <source>连接到...</source>
        <translation>Connect to...</translation>
    </message>
    <message>
        <source>清平声道</source>
        <translation>Flatten channel</translation>
    </message>
    <message>
        <source>测量...</source>
        <translation>Measure...</translation>
    </message>
    <message>
        <source>报告...</source>
        <translation>Report...</translation>
    </message>
    <message>
        <source>对比</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>与文件比较...</source>
        <translation>Compare with File...</translation>
    </message>
    <message>
        <source>与联机时的设备比较</source>
        <translation>Compare with the Device at Connect</translation>
    </message>
    <message>
        <source>从文件调出 B...</source>
        <translation>Load B from File...</translation>
    </message>
    <message>
        <source>与 B 比较</source>
        <translation>Compare with B</translation>
    </message>
    <message>
        <source>切换 A/B</source>
        <translation>Switch A/B</translation>
    </message>
    <message>
        <source>快照...</source>
        <translation>Snapshots...</translation>
    </message>
    <message>
        <source>视图</source>
        <translation>View</translation>
    </message>
    <message>
        <source>缩放</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>快捷键</source>
        <translation>Keyboard shortcuts</translation>
    </message>
    <message>
        <source>打开菜单</source>
        <translation>Open the menu</translation>
    </message>
    <message>
        <source>切换到当前模式的第1…9页、第10页</source>
        <translation>Show page 1…9 or 10 of the mode on show</translation>
    </message>
    <message>
        <source>数值框: 增减一个刻度并发送</source>
        <translation>Value box: one step up or down, and send</translation>
    </message>
    <message>
        <source>数值框: 增减十个刻度并发送</source>
        <translation>Value box: ten steps up or down, and send</translation>
    </message>
    <message>
        <source>数值框: 发送输入的数值</source>
        <translation>Value box: send the value typed</translation>
    </message>
    <message>
        <source>曲线图: 选中频段的频率</source>
        <translation>Chart: frequency of the selected band</translation>
    </message>
    <message>
        <source>曲线图: 选中频段的增益</source>
        <translation>Chart: gain of the selected band</translation>
    </message>
    <message>
        <source>曲线图: 选中下一个频段</source>
        <translation>Chart: select the next band</translation>
    </message>
    <message>
        <source>通讯监视</source>
        <translation>Frame Monitor</translation>
    </message>
    <message>
        <source>打开菜单: 设备 / 保存与调用 / 编辑 / 对比 / 视图 / 话筒相位调节 / 帮助</source>
        <translation>Open a menu: Device / Save and load / Edit / Compare / View / Mic phase / Help</translation>
    </message>
</context>
<context>
    <name>MeasurementCommands</name>
    <message>
        <source>打开测量数据文件</source>
        <translation>Open Measurement File</translation>
    </message>
    <message>
        <source>测量数据|*.txt;*.frd;*.csv|所有文件|*.*||</source>
        <translation>Measurements|*.txt;*.frd;*.csv|All files|*.*||</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>%1
%2</source>
        <translation>%1
%2</translation>
    </message>
    <message>
        <source>没有导入测量: %1 (%2)</source>
        <translation>Measurement not imported: %1 (%2)</translation>
    </message>
    <message>
        <source>导入测量</source>
        <translation>Import Measurement</translation>
    </message>
    <message>
        <source>测量的声道:</source>
        <translation>Channel measured:</translation>
    </message>
    <message>
        <source>已导入测量: %1 → %2</source>
        <translation>Measurement imported: %1 → %2</translation>
    </message>
    <message>
        <source>自动均衡</source>
        <translation>Auto EQ</translation>
    </message>
    <message>
        <source>请先用 &quot;导入测量...&quot; 导入这个声道的测量数据</source>
        <translation>First import a measurement of this channel with &quot;Import measurement...&quot;</translation>
    </message>
    <message>
        <source>%1: 均方根误差 %2 dB → %3 dB</source>
        <translation>%1: RMS error %2 dB → %3 dB</translation>
    </message>
    <message>
        <source>自动均衡: %1</source>
        <translation>Auto EQ: %1</translation>
    </message>
    <message>
        <source>自动均衡: %1 (均方根误差 %2 dB → %3 dB)</source>
        <translation>Auto EQ: %1 (RMS error %2 dB → %3 dB)</translation>
    </message>
    <message>
        <source>已清除测量</source>
        <translation>Measurement cleared</translation>
    </message>
    <message>
        <source>%1 现在有不为 0 dB 的频段。测量时这些频段是开着的，还是平直的?</source>
        <translation>%1 has bands that are not at 0 dB. Were these bands on while the measurement was taken, or flat?</translation>
    </message>
    <message>
        <source>频段平直</source>
        <translation>Bands flat</translation>
    </message>
    <message>
        <source>当前的频段</source>
        <translation>Current bands</translation>
    </message>
    <message>
        <source>清平声道</source>
        <translation>Flatten channel</translation>
    </message>
    <message>
        <source>要清平的声道:</source>
        <translation>Channel to flatten:</translation>
    </message>
    <message>
        <source>清平声道: %1</source>
        <translation>Flatten channel: %1</translation>
    </message>
    <message>
        <source>正在拟合%1的频段...</source>
        <translation>Fitting the bands of %1...</translation>
    </message>
    <message>
        <source>自动均衡已取消</source>
        <translation>Auto EQ cancelled</translation>
    </message>
    <message>
        <source>输入电平: —</source>
        <translation>Input level: —</translation>
    </message>
    <message>
        <source>输入电平: %1 dBFS</source>
        <translation>Input level: %1 dBFS</translation>
    </message>
    <message>
        <source>输入电平: %1 dBFS（%2 dB SPL）</source>
        <translation>Input level: %1 dBFS (%2 dB SPL)</translation>
    </message>
    <message>
        <source>没有测量: %1</source>
        <translation>Not measured: %1</translation>
    </message>
    <message>
        <source>测量</source>
        <translation>Measure</translation>
    </message>
    <message>
        <source>正在测量...</source>
        <translation>Measuring...</translation>
    </message>
    <message>
        <source>测量已取消</source>
        <translation>The measurement was cancelled</translation>
    </message>
    <message>
        <source>已测量: %1 (信噪比 %2 dB)</source>
        <translation>Measured: %1 (signal to noise %2 dB)</translation>
    </message>
    <message>
        <source>已测量: %1 (信噪比 %2 dB，到达时间 %3 ms)</source>
        <translation>Measured: %1 (signal to noise %2 dB, arrival %3 ms)</translation>
    </message>
</context>
<context>
    <name>OfflineEdits</name>
    <message>
        <source>设备中的调音数据与本机的不同: 没有联机时修改的数值还没有发送到设备。
要把本机的调音数据发送到设备，还是使用设备中的调音数据?</source>
        <translation>The tuning in the device differs from this computer&apos;s: values changed while not connected have not been sent to the device.
Send this computer&apos;s tuning to the device, or use the device&apos;s tuning?</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>发送本机的</source>
        <translation>Send this computer&apos;s</translation>
    </message>
    <message>
        <source>使用设备的</source>
        <translation>Use the device&apos;s</translation>
    </message>
    <message>
        <source>已把本机的调音数据发送到设备</source>
        <translation>This computer&apos;s tuning was sent to the device</translation>
    </message>
    <message>
        <source>已使用设备中的调音数据</source>
        <translation>The device&apos;s tuning is now in use</translation>
    </message>
    <message>
        <source>不同的参数（本机 → 设备）:</source>
        <translation>Parameters that differ (this computer → device):</translation>
    </message>
    <message>
        <source>……另外还有%1个</source>
        <translation>… and %1 more</translation>
    </message>
</context>
<context>
    <name>PortChoice</name>
    <message>
        <source>连接到</source>
        <translation>Connect To</translation>
    </message>
    <message>
        <source>串口 (COM1～COM10, 或 /dev 下的串口设备文件),
或网络上的串口 (socket://主机:端口 或 rfc2217://主机:端口):</source>
        <translation>Serial port (COM1 to COM10, or a serial device file under /dev),
or a port across the network (socket://HOST:PORT or rfc2217://HOST:PORT):</translation>
    </message>
</context>
<context>
    <name>QtDialogs</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <source>导入滤波器</source>
        <translation>Import Filters</translation>
    </message>
    <message>
        <source>浏览...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>滤波器文件:</source>
        <translation>Filter file:</translation>
    </message>
    <message>
        <source>目标声道:</source>
        <translation>Channel:</translation>
    </message>
    <message>
        <source>将要设置:</source>
        <translation>Will be set:</translation>
    </message>
    <message>
        <source>REW、Equalizer APO 或 AutoEq 的滤波器文件</source>
        <translation>A filter file from REW, Equalizer APO or AutoEq</translation>
    </message>
    <message>
        <source>打开滤波器文件</source>
        <translation>Open Filter File</translation>
    </message>
    <message>
        <source>滤波器文件|*.txt|所有文件|*.*||</source>
        <translation>Filter files|*.txt|All files|*.*||</translation>
    </message>
    <message>
        <source>导出滤波器</source>
        <translation>Export Filters</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>声道:</source>
        <translation>Channel:</translation>
    </message>
    <message>
        <source>格式:</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>保存到:</source>
        <translation>Save to:</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>测量</source>
        <translation>Measure</translation>
    </message>
    <message>
        <source>声道 </source>
        <translation>Channel </translation>
    </message>
    <message>
        <source>播放设备:</source>
        <translation>Playback device:</translation>
    </message>
    <message>
        <source>录音设备:</source>
        <translation>Capture device:</translation>
    </message>
    <message>
        <source>话筒灵敏度（94 dB SPL 时）:</source>
        <translation>Microphone sensitivity (at 94 dB SPL):</translation>
    </message>
    <message>
        <source>回环线（计时基准）: 播放声道 → 录音声道</source>
        <translation>Loopback cable (timing reference): playback channel → capture channel</translation>
    </message>
    <message>
        <source>打开话筒校准文件</source>
        <translation>Open Microphone Calibration File</translation>
    </message>
    <message>
        <source>校准文件|*.txt;*.cal;*.frd|所有文件|*.*||</source>
        <translation>Calibration files|*.txt;*.cal;*.frd|All files|*.*||</translation>
    </message>
    <message>
        <source>话筒校准文件:</source>
        <translation>Calibration file:</translation>
    </message>
    <message>
        <source>扫频电平:</source>
        <translation>Sweep level:</translation>
    </message>
    <message>
        <source>结果显示在:</source>
        <translation>Show the result on:</translation>
    </message>
    <message>
        <source>保存测量数据</source>
        <translation>Save Measurement</translation>
    </message>
    <message>
        <source>测量数据|*.txt|所有文件|*.*||</source>
        <translation>Measurements|*.txt|All files|*.*||</translation>
    </message>
    <message>
        <source>同时保存为文件:</source>
        <translation>Also save as a file:</translation>
    </message>
</context>
<context>
    <name>RingEditFq</name>
    <message>
        <source>低</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Mid</translation>
    </message>
    <message>
        <source>高</source>
        <translation>High</translation>
    </message>
</context>
<context>
    <name>RingWnd_WindCtrl</name>
    <message>
        <source>K歌1</source>
        <translation>KTV1</translation>
    </message>
    <message>
        <source>K歌2</source>
        <translation>KTV2</translation>
    </message>
    <message>
        <source>电影1</source>
        <translation>FILM1</translation>
    </message>
    <message>
        <source>电影2</source>
        <translation>FILM2</translation>
    </message>
    <message>
        <source>电视1</source>
        <translation>TV1</translation>
    </message>
    <message>
        <source>电视2</source>
        <translation>TV2</translation>
    </message>
    <message>
        <source>游戏</source>
        <translation>GAME</translation>
    </message>
    <message>
        <source>最大限制</source>
        <translation>Limit</translation>
    </message>
    <message>
        <source>B 在用</source>
        <translation>B live</translation>
    </message>
    <message>
        <source>A 在用</source>
        <translation>A live</translation>
    </message>
    <message>
        <source>在 A 和 B 之间切换 (F9)</source>
        <translation>Switch between A and B (F9)</translation>
    </message>
    <message>
        <source>还没有 B: 先调出 B</source>
        <translation>No B yet: load a B first</translation>
    </message>
</context>
<context>
    <name>RingWnd_WindTabBtn</name>
    <message>
        <source>前左静音</source>
        <translation>Mute FL</translation>
    </message>
    <message>
        <source>前右静音</source>
        <translation>Mute FR</translation>
    </message>
    <message>
        <source>前中静音</source>
        <translation>Mute C</translation>
    </message>
    <message>
        <source>重低静音</source>
        <translation>Mute SW</translation>
    </message>
    <message>
        <source>后左静音</source>
        <translation>Mute RL</translation>
    </message>
    <message>
        <source>后右静音</source>
        <translation>Mute RR</translation>
    </message>
    <message>
        <source>侧左静音</source>
        <translation>Mute SL</translation>
    </message>
    <message>
        <source>侧右静音</source>
        <translation>Mute SR</translation>
    </message>
</context>
<context>
    <name>RingWnd_WndBtnGroup</name>
    <message>
        <source>标题</source>
        <translation>Title</translation>
    </message>
</context>
<context>
    <name>RingWnd_WndEQChart</name>
    <message>
        <source>测量</source>
        <translation>Measured</translation>
    </message>
    <message>
        <source>预测</source>
        <translation>Predicted</translation>
    </message>
    <message>
        <source>目标 (0 dB 线)</source>
        <translation>Target (0 dB line)</translation>
    </message>
</context>
<context>
    <name>RingWnd_WndFunctn</name>
    <message>
        <source>切换模式</source>
        <translation>Switch</translation>
    </message>
    <message>
        <source>小喇叭</source>
        <translation>Small</translation>
    </message>
    <message>
        <source>大喇叭</source>
        <translation>Large</translation>
    </message>
    <message>
        <source>原码模式</source>
        <translation>Bitstream</translation>
    </message>
    <message>
        <source>LPCM模式</source>
        <translation>LPCM</translation>
    </message>
    <message>
        <source>解码模式</source>
        <translation>Decoding</translation>
    </message>
    <message>
        <source>%1:</source>
        <translation>%1:</translation>
    </message>
</context>
<context>
    <name>RingWnd_window</name>
    <message>
        <source>没有联机</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>已拒收%1个损坏的设备数据帧，其中%2个数值超出范围</source>
        <translation>Damaged device frames rejected: %1, with values out of range: %2</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>是否进行复位操作? 请确认</source>
        <translation>Reset the device? Please confirm.</translation>
    </message>
    <message>
        <source>机型: 卡拉OK/家庭影院音效处理器
公司名: Veltrano
Veltrano 调音软件 V1.2</source>
        <translation>Model: karaoke/home theatre audio effects processor
Company: Veltrano
Veltrano tuning software V1.2</translation>
    </message>
    <message>
        <source>已保存到设备 预设%1</source>
        <translation>Saved to the device as preset %1</translation>
    </message>
    <message>
        <source>没有联机，没有保存到设备 预设%1</source>
        <translation>Not connected; preset %1 was not saved to the device</translation>
    </message>
    <message>
        <source>%1相位</source>
        <translation>%1 phase</translation>
    </message>
    <message>
        <source>通讯端口:%1</source>
        <translation>Port: %1</translation>
    </message>
    <message>
        <source>只取不同的%1个参数</source>
        <translation>Take %1 differing parameters</translation>
    </message>
    <message>
        <source>B 正在使用: 先切换回 A，再调出新的 B</source>
        <translation>B is live: switch back to A before loading a new B</translation>
    </message>
    <message>
        <source>B: %1</source>
        <translation>B: %1</translation>
    </message>
    <message>
        <source>还没有 B: 先调出 B</source>
        <translation>No B yet: load a B first</translation>
    </message>
    <message>
        <source>切换到 A</source>
        <translation>Switch to A</translation>
    </message>
    <message>
        <source>切换到 B</source>
        <translation>Switch to B</translation>
    </message>
    <message>
        <source> [B 在用]</source>
        <translation> [B live]</translation>
    </message>
    <message>
        <source> [A 在用]</source>
        <translation> [A live]</translation>
    </message>
    <message>
        <source>B 在用</source>
        <translation>B live</translation>
    </message>
    <message>
        <source>A 在用</source>
        <translation>A live</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>恢复快照: %1</source>
        <translation>Restore snapshot: %1</translation>
    </message>
    <message>
        <source>快照 %1 与本机的调音数据相同</source>
        <translation>Snapshot %1 is the same as this computer&apos;s tuning</translation>
    </message>
    <message>
        <source>快照 %1</source>
        <translation>snapshot %1</translation>
    </message>
    <message>
        <source>保存报告</source>
        <translation>Save Report</translation>
    </message>
    <message>
        <source>PDF 文件|*.pdf|所有文件|*.*||</source>
        <translation>PDF files|*.pdf|All files|*.*||</translation>
    </message>
    <message>
        <source>本机的调音数据</source>
        <translation>this computer&apos;s tuning</translation>
    </message>
    <message>
        <source>不比较</source>
        <translation>No comparison</translation>
    </message>
    <message>
        <source>联机时的设备</source>
        <translation>the device at connect</translation>
    </message>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>调音数据文件...</source>
        <translation>Tuning File...</translation>
    </message>
    <message>
        <source>报告</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>列出与哪个调音的不同:</source>
        <translation>List the differences from:</translation>
    </message>
    <message>
        <source>选择参考的调音数据文件</source>
        <translation>Choose the Reference Tuning File</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>%1
%2</source>
        <translation>%1
%2</translation>
    </message>
    <message>
        <source>没有保存报告: %1 (%2)</source>
        <translation>Report not saved: %1 (%2)</translation>
    </message>
    <message>
        <source>已保存报告 %1</source>
        <translation>Report saved: %1</translation>
    </message>
    <message>
        <source>选择要比较的调音数据文件</source>
        <translation>Choose a Tuning File to Compare</translation>
    </message>
    <message>
        <source>文件 %1</source>
        <translation>file %1</translation>
    </message>
    <message>
        <source>还没有联机时的设备数据</source>
        <translation>No device state from a connect yet</translation>
    </message>
    <message>
        <source>调出 B 的调音数据文件</source>
        <translation>Load a Tuning File as B</translation>
    </message>
    <message>
        <source>通讯端口:无</source>
        <translation>Port: none</translation>
    </message>
    <message>
        <source>通讯端口:%1 (已断开)</source>
        <translation>Port: %1 (disconnected)</translation>
    </message>
    <message>
        <source>快捷键</source>
        <translation>Keyboard shortcuts</translation>
    </message>
    <message>
        <source>缩放: %1% (下次启动时生效)</source>
        <translation>Zoom: %1% (from the next start)</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>不保存</source>
        <translation>Don&apos;t save</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>调音数据已修改，退出前是否保存?</source>
        <translation>The tuning has changed. Save it before leaving?</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>设置文件 %1 不是普通文件，没有读取也不会写入，本次使用默认设置</source>
        <translation>The settings file %1 is not a regular file: it was left alone, and this run uses the defaults</translation>
    </message>
</context>
<context>
    <name>SnapshotsDialog</name>
    <message>
        <source>保存快照...</source>
        <translation>Take Snapshot...</translation>
    </message>
    <message>
        <source>恢复</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>重命名...</source>
        <translation>Rename...</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>比较</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>设为 B</source>
        <translation>Take as B</translation>
    </message>
    <message>
        <source>快照</source>
        <translation>Snapshots</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>测量</source>
        <translation>Measurements</translation>
    </message>
    <message>
        <source>文件夹: %1</source>
        <translation>Folder: %1</translation>
    </message>
    <message>
        <source>保存快照</source>
        <translation>Take Snapshot</translation>
    </message>
    <message>
        <source>快照的名称:</source>
        <translation>Name of the snapshot:</translation>
    </message>
    <message>
        <source>备注:</source>
        <translation>Note:</translation>
    </message>
    <message>
        <source>无法保存快照到 %1</source>
        <translation>Could not save the snapshot in %1</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>已保存快照: %1</source>
        <translation>Snapshot taken: %1</translation>
    </message>
    <message>
        <source>重命名快照</source>
        <translation>Rename Snapshot</translation>
    </message>
    <message>
        <source>新的名称:</source>
        <translation>New name:</translation>
    </message>
    <message>
        <source>无法重命名快照 %1</source>
        <translation>Could not rename snapshot %1</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>是否删除快照 %1?</source>
        <translation>Delete snapshot %1?</translation>
    </message>
    <message>
        <source>无法删除快照 %1</source>
        <translation>Could not delete snapshot %1</translation>
    </message>
    <message>
        <source>快照 %1 的调音数据文件已损坏或不存在</source>
        <translation>The tuning file of snapshot %1 is damaged or missing</translation>
    </message>
</context>
<context>
    <name>TuningFiles</name>
    <message>
        <source>调音数据|*.slv;*.dat|所有文件|*.*||</source>
        <translation>Tuning files|*.slv;*.dat|All files|*.*||</translation>
    </message>
    <message>
        <source>参数%1</source>
        <translation>parameter %1</translation>
    </message>
    <message>
        <source>文件中的数值超出范围: %1 (%2)</source>
        <translation>A value in the file is out of range: %1 (%2)</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>%1[*] - Veltrano 调音软件</source>
        <translation>%1[*] - Veltrano</translation>
    </message>
    <message>
        <source>保存调音数据文件</source>
        <translation>Save Tuning File</translation>
    </message>
    <message>
        <source>没有保存: %1 (%2)</source>
        <translation>Not saved: %1 (%2)</translation>
    </message>
    <message>
        <source>已保存到 %1</source>
        <translation>Saved to %1</translation>
    </message>
    <message>
        <source>打开调音数据文件</source>
        <translation>Open Tuning File</translation>
    </message>
    <message>
        <source>没有调出: %1 (%2)</source>
        <translation>Not loaded: %1 (%2)</translation>
    </message>
    <message>
        <source>已调出 %1</source>
        <translation>Loaded %1</translation>
    </message>
</context>
<context>
    <name>TuningReport</name>
    <message>
        <source>电平、延时、分频点和其他设置</source>
        <translation>Levels, delays, corners and other settings</translation>
    </message>
    <message>
        <source>页面</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>数值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>测量的残差 (均方根): %1 dB</source>
        <translation>Residual of the measurement (RMS): %1 dB</translation>
    </message>
    <message>
        <source>测量无法使用: %1</source>
        <translation>The measurement cannot be used: %1</translation>
    </message>
    <message>
        <source>频段</source>
        <translation>Band</translation>
    </message>
    <message>
        <source>频率 (Hz)</source>
        <translation>Frequency (Hz)</translation>
    </message>
    <message>
        <source>增益 (dB)</source>
        <translation>Gain (dB)</translation>
    </message>
    <message>
        <source>Q值</source>
        <translation>Q</translation>
    </message>
    <message>
        <source>调音报告</source>
        <translation>Commissioning report</translation>
    </message>
    <message>
        <source>无法生成 PDF</source>
        <translation>Could not make the PDF</translation>
    </message>
    <message>
        <source>日期: %1</source>
        <translation>Date: %1</translation>
    </message>
    <message>
        <source>端口: %1</source>
        <translation>Port: %1</translation>
    </message>
    <message>
        <source>模式: %1</source>
        <translation>Mode: %1</translation>
    </message>
    <message>
        <source>调音数据: %1</source>
        <translation>Tuning: %1</translation>
    </message>
    <message>
        <source>与参考 %1 的不同（参考 → 本调音）</source>
        <translation>Differences from the reference %1 (reference → this tuning)</translation>
    </message>
    <message>
        <source>没有不同的参数</source>
        <translation>No parameters differ</translation>
    </message>
</context>
<context>
    <name>startup</name>
    <message>
        <source>Veltrano 调音软件: 通过串口调节卡拉OK与家庭影院音效处理器</source>
        <translation>Veltrano: tunes a karaoke and home-theatre audio effects processor over a serial port</translation>
    </message>
    <message>
        <source>在标准错误输出上记录被拒收的设备数据</source>
        <translation>Log rejected device data on standard error</translation>
    </message>
    <message>
        <source>界面语言: zh (中文) 或 en (英文); 默认按照系统的语言设置</source>
        <translation>Language of the window: zh (Chinese) or en (English); by default the system&apos;s language settings</translation>
    </message>
    <message>
        <source>veltrano: 没有图形显示 (DISPLAY 和 WAYLAND_DISPLAY 都没有设置); 请在桌面中启动, 或者用 xvfb-run veltrano</source>
        <translation>veltrano: no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop, or with xvfb-run veltrano</translation>
    </message>
    <message>
        <source>veltrano: 无法连接图形显示 %1; 请在桌面中启动, 或者用 xvfb-run veltrano</source>
        <translation>veltrano: cannot connect to the display %1; start it from a desktop, or with xvfb-run veltrano</translation>
    </message>
    <message>
        <source>先尝试这个串口: COMn (n = 1..10) 或设备文件, 例如 /dev/ttyUSB0; 或网络上的串口: socket://主机:端口, rfc2217://主机:端口</source>
        <translation>Try this serial port first: COMn (n = 1..10) or a device file, e.g. /dev/ttyUSB0; or a port across the network: socket://HOST:PORT, rfc2217://HOST:PORT</translation>
    </message>
    <message>
        <source>不是有效的网络地址 (socket://主机:端口 或 rfc2217://主机:端口, 端口为 1～65535, IPv6 地址放在方括号中)</source>
        <translation>not a valid network address (socket://HOST:PORT or rfc2217://HOST:PORT, the port 1 to 65535, an IPv6 address in brackets)</translation>
    </message>
    <message>
        <source>不是串口 (COM1～COM10, 或 /dev 下的串口设备文件), 也不是网络地址 (socket://主机:端口 或 rfc2217://主机:端口)</source>
        <translation>neither a serial port (COM1 to COM10, or a serial device file under /dev) nor a network address (socket://HOST:PORT or rfc2217://HOST:PORT)</translation>
    </message>
</context>
<context>
    <name>veltrano</name>
    <message>
        <source>拟合范围无效</source>
        <translation>The fit range is not valid</translation>
    </message>
    <message>
        <source>测量数据太少</source>
        <translation>Too few measurement points</translation>
    </message>
    <message>
        <source>%1～%2 Hz 之间的测量数据点太少，无法拟合</source>
        <translation>Too few measurement points between %1 and %2 Hz to fit</translation>
    </message>
    <message>
        <source>测量文件</source>
        <translation>measurement file</translation>
    </message>
    <message>
        <source>目标曲线文件</source>
        <translation>target curve file</translation>
    </message>
    <message>
        <source>第%1行: %2</source>
        <translation>Line %1: %2</translation>
    </message>
    <message>
        <source>这不是%1（文件含有非文本内容）</source>
        <translation>This is not a %1 (the file is not plain text)</translation>
    </message>
    <message>
        <source>不是数字（%1）</source>
        <translation>Not a number (%1)</translation>
    </message>
    <message>
        <source>数值无效（%1）</source>
        <translation>Invalid value (%1)</translation>
    </message>
    <message>
        <source>缺少声压级（只有一列数字）</source>
        <translation>No sound pressure level (only one column of numbers)</translation>
    </message>
    <message>
        <source>声压级不是数字（%1）</source>
        <translation>The sound pressure level is not a number (%1)</translation>
    </message>
    <message>
        <source>频率不能是负数（%1）</source>
        <translation>A frequency cannot be negative (%1)</translation>
    </message>
    <message>
        <source>频率没有递增（%1 Hz 不大于上一行的频率）</source>
        <translation>The frequencies do not rise (%1 Hz is not above the line before)</translation>
    </message>
    <message>
        <source>%1中没有数字（不是频率响应数据）</source>
        <translation>The %1 holds no numbers (it is not frequency response data)</translation>
    </message>
    <message>
        <source>%1中的数据点少于%2个</source>
        <translation>The %1 has fewer than %2 points</translation>
    </message>
    <message>
        <source>不是普通文件（文件夹、管道和设备不能读取）</source>
        <translation>Not a regular file (folders, pipes and devices cannot be read)</translation>
    </message>
    <message>
        <source>参数%1/%2</source>
        <translation>parameter %1/%2</translation>
    </message>
    <message>
        <source>%1个数值超出范围, 第一个是 %2 = %3</source>
        <translation>values out of range: %1, the first %2 = %3</translation>
    </message>
    <message>
        <source>长%1字节, 应为%2字节</source>
        <translation>%1 bytes long, should be %2 bytes</translation>
    </message>
    <message>
        <source>拒收设备数据帧: %1 |%2</source>
        <translation>Device frame rejected: %1 |%2</translation>
    </message>
    <message>
        <source>拒收设备数据帧 (类型%1): %2 |%3</source>
        <translation>Device frame rejected (type %1): %2 |%3</translation>
    </message>
    <message>
        <source>%1与增益</source>
        <translation>%1 and gain</translation>
    </message>
    <message>
        <source>音乐音量</source>
        <translation>Music</translation>
    </message>
    <message>
        <source>左声道音量</source>
        <translation>Left level</translation>
    </message>
    <message>
        <source>右声道音量</source>
        <translation>Right level</translation>
    </message>
    <message>
        <source>中置音量</source>
        <translation>Centre level</translation>
    </message>
    <message>
        <source>后环左音量</source>
        <translation>RL level</translation>
    </message>
    <message>
        <source>后环右音量</source>
        <translation>RR level</translation>
    </message>
    <message>
        <source>侧环左音量</source>
        <translation>SL level</translation>
    </message>
    <message>
        <source>侧环右音量</source>
        <translation>SR level</translation>
    </message>
    <message>
        <source>超重低音音量</source>
        <translation>Sub level</translation>
    </message>
    <message>
        <source>话筒音量</source>
        <translation>Mic</translation>
    </message>
    <message>
        <source>前置话筒音量</source>
        <translation>Front mic</translation>
    </message>
    <message>
        <source>中置话筒音量</source>
        <translation>Centre mic</translation>
    </message>
    <message>
        <source>后环话筒音量</source>
        <translation>Rear mic</translation>
    </message>
    <message>
        <source>侧环话筒音量</source>
        <translation>Side mic</translation>
    </message>
    <message>
        <source>中置延时</source>
        <translation>C delay</translation>
    </message>
    <message>
        <source>环绕延时</source>
        <translation>S delay</translation>
    </message>
    <message>
        <source>音源输入</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>声道切换</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>变调</source>
        <translation>Pitch</translation>
    </message>
    <message>
        <source>话筒反馈模式</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>保存到预设</source>
        <translation>Save to preset</translation>
    </message>
    <message>
        <source>模式标志</source>
        <translation>Mode flags</translation>
    </message>
    <message>
        <source>音乐音量上限</source>
        <translation>Music limit</translation>
    </message>
    <message>
        <source>话筒音量上限</source>
        <translation>Mic limit</translation>
    </message>
    <message>
        <source>当前预设</source>
        <translation>Current preset</translation>
    </message>
    <message>
        <source>锁键</source>
        <translation>Key lock</translation>
    </message>
    <message>
        <source>静音</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>聆听模式</source>
        <translation>Listening</translation>
    </message>
    <message>
        <source>效果模式</source>
        <translation>Effect</translation>
    </message>
    <message>
        <source>大小喇叭</source>
        <translation>Speakers</translation>
    </message>
    <message>
        <source>动态压缩</source>
        <translation>Dynamics</translation>
    </message>
    <message>
        <source>噪声测试</source>
        <translation>Noise test</translation>
    </message>
    <message>
        <source>码流格式</source>
        <translation>Stream</translation>
    </message>
    <message>
        <source>频率</source>
        <translation>frequency</translation>
    </message>
    <message>
        <source>增益</source>
        <translation>gain</translation>
    </message>
    <message>
        <source>Q值</source>
        <translation>Q</translation>
    </message>
    <message>
        <source>高通</source>
        <translation>high-pass</translation>
    </message>
    <message>
        <source>低通</source>
        <translation>low-pass</translation>
    </message>
    <message>
        <source>联调模式</source>
        <translation>Joint tuning</translation>
    </message>
    <message>
        <source>Echo回响延时</source>
        <translation>Echo delay</translation>
    </message>
    <message>
        <source>Echo回响次数</source>
        <translation>Echo repeats</translation>
    </message>
    <message>
        <source>Echo回响增益</source>
        <translation>Echo gain</translation>
    </message>
    <message>
        <source>Rev混响延时</source>
        <translation>Reverb delay</translation>
    </message>
    <message>
        <source>Rev混响增益</source>
        <translation>Reverb gain</translation>
    </message>
    <message>
        <source>Rev混响低通</source>
        <translation>Reverb LPF</translation>
    </message>
    <message>
        <source>话筒直达低通</source>
        <translation>Direct LPF</translation>
    </message>
    <message>
        <source>话筒直达高通</source>
        <translation>Direct HPF</translation>
    </message>
    <message>
        <source>话筒效果低通</source>
        <translation>Effect LPF</translation>
    </message>
    <message>
        <source>话筒效果高通</source>
        <translation>Effect HPF</translation>
    </message>
    <message>
        <source>效果 低音 增益</source>
        <translation>Effect low gain</translation>
    </message>
    <message>
        <source>效果 中音 增益</source>
        <translation>Effect mid gain</translation>
    </message>
    <message>
        <source>效果 高音 增益</source>
        <translation>Effect high gain</translation>
    </message>
    <message>
        <source>话筒噪声门</source>
        <translation>Noise gate</translation>
    </message>
    <message>
        <source>话筒输出高通</source>
        <translation>Mic out HPF</translation>
    </message>
    <message>
        <source>话筒输出低通</source>
        <translation>Mic out LPF</translation>
    </message>
    <message>
        <source>效果音量</source>
        <translation>Effect</translation>
    </message>
    <message>
        <source>效果音量上限</source>
        <translation>Effect limit</translation>
    </message>
    <message>
        <source>话筒相位调节</source>
        <translation>Mic phase</translation>
    </message>
    <message>
        <source>无法识别的滤波器行（%1）</source>
        <translation>Filter line not understood (%1)</translation>
    </message>
    <message>
        <source>缺少 ON 或 OFF</source>
        <translation>no ON or OFF</translation>
    </message>
    <message>
        <source>缺少滤波器类型</source>
        <translation>no filter type</translation>
    </message>
    <message>
        <source>频率不是数字</source>
        <translation>frequency is not a number</translation>
    </message>
    <message>
        <source>增益不是数字</source>
        <translation>gain is not a number</translation>
    </message>
    <message>
        <source>Q值不是数字</source>
        <translation>Q is not a number</translation>
    </message>
    <message>
        <source>带宽不是正数</source>
        <translation>bandwidth is not positive</translation>
    </message>
    <message>
        <source>不认识的参数 %1</source>
        <translation>unknown parameter %1</translation>
    </message>
    <message>
        <source>缺少频率 Fc</source>
        <translation>no frequency (Fc)</translation>
    </message>
    <message>
        <source>缺少增益 Gain</source>
        <translation>no gain (Gain)</translation>
    </message>
    <message>
        <source>缺少 Q值</source>
        <translation>no Q</translation>
    </message>
    <message>
        <source>这不是滤波器设置文件（文件含有非文本内容）</source>
        <translation>This is not a filter settings file (it is not plain text)</translation>
    </message>
    <message>
        <source>这不是滤波器设置文件（没有 Filter 行）</source>
        <translation>This is not a filter settings file (no Filter lines)</translation>
    </message>
    <message>
        <source>控制栏</source>
        <translation>Control bar</translation>
    </message>
    <message>
        <source>菜单</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>电影 %1</source>
        <translation>Movie %1</translation>
    </message>
    <message>
        <source>%1 频段%2 %3</source>
        <translation>%1 band %2 %3</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>话 筒</source>
        <translation>Mic</translation>
    </message>
    <message>
        <source>效 果</source>
        <translation>Effect</translation>
    </message>
    <message>
        <source>左 右</source>
        <translation>Front</translation>
    </message>
    <message>
        <source>中 置</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>后环/侧环</source>
        <translation>Surround</translation>
    </message>
    <message>
        <source>超重低</source>
        <translation>Sub</translation>
    </message>
    <message>
        <source>功 能</source>
        <translation>Function</translation>
    </message>
    <message>
        <source>左声道</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>右声道</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>中置声道</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>左环绕</source>
        <translation>Surround left</translation>
    </message>
    <message>
        <source>右环绕</source>
        <translation>Surround right</translation>
    </message>
    <message>
        <source>超重低音</source>
        <translation>Subwoofer</translation>
    </message>
    <message>
        <source>话筒</source>
        <translation>Mic</translation>
    </message>
    <message>
        <source>唱歌模式</source>
        <translation>Singing</translation>
    </message>
    <message>
        <source>电影模式</source>
        <translation>Movie</translation>
    </message>
    <message>
        <source>无法打开文件</source>
        <translation>Cannot open the file</translation>
    </message>
    <message>
        <source>读取文件失败</source>
        <translation>Reading the file failed</translation>
    </message>
    <message>
        <source>无法创建文件</source>
        <translation>Cannot create the file</translation>
    </message>
    <message>
        <source>写入文件失败，原有文件保持不变</source>
        <translation>Writing the file failed; the old file is unchanged</translation>
    </message>
    <message>
        <source>文件不允许写入，原有文件保持不变</source>
        <translation>The file may not be written; the old file is unchanged</translation>
    </message>
    <message>
        <source>%1: 文件中的数值超出范围: %2 (%3)</source>
        <translation>%1: a value in the file is out of range: %2 (%3)</translation>
    </message>
    <message>
        <source>%1 的值 %2 超出范围（%3～%4%5）</source>
        <translation>%1: value %2 out of range (%3 to %4%5)</translation>
    </message>
    <message>
        <source>%1 的值 %2 不是 %3%4 的整数倍</source>
        <translation>%1: value %2 is not a whole multiple of %3%4</translation>
    </message>
    <message>
        <source>%1 的值 %2 不是数字</source>
        <translation>%1: value %2 is not a number</translation>
    </message>
    <message>
        <source>COM1～COM9 上都没有找到设备</source>
        <translation>No device found on COM1 to COM9</translation>
    </message>
    <message>
        <source>按房间测量结果拟合一个声道的峰值频段，并写出新文件</source>
        <translation>Fit one channel&apos;s peaking bands to a room measurement and write a new file</translation>
    </message>
    <message>
        <source>房间的测量数据: REW 文本导出、.frd 或 CSV</source>
        <translation>REW text export, .frd or CSV of the room</translation>
    </message>
    <message>
        <source>作为起点的调音数据文件</source>
        <translation>Tuning file to start from</translation>
    </message>
    <message>
        <source>均衡声道，例如 front-left、movie.centre</source>
        <translation>Equaliser channel, e.g. front-left, movie.centre</translation>
    </message>
    <message>
        <source>目标曲线 (每行一个频率和 dB 值)；不指定时为平直</source>
        <translation>Target curve (frequency and dB per line); flat without</translation>
    </message>
    <message>
        <source>频段可以得到的最高增益，单位 dB</source>
        <translation>Highest gain a band may get, in dB</translation>
    </message>
    <message>
        <source>新的调音数据文件</source>
        <translation>New tuning file</translation>
    </message>
    <message>
        <source>以 JSON 输出频段和误差</source>
        <translation>Write the bands and the errors as JSON</translation>
    </message>
    <message>
        <source>均方根误差: %1 dB（频段平直）→ %2 dB</source>
        <translation>RMS error: %1 dB (bands flat) → %2 dB</translation>
    </message>
    <message>
        <source>信息的语言: zh (中文) 或 en (英文)；默认按照系统的语言设置</source>
        <translation>Language of the messages: zh (Chinese) or en (English); by default the system&apos;s language settings</translation>
    </message>
    <message>
        <source>调音数据文件</source>
        <translation>Tuning file</translation>
    </message>
    <message>
        <source>输出 JSON，而不是以制表符分隔的行</source>
        <translation>Write JSON instead of tab-separated lines</translation>
    </message>
    <message>
        <source>列出每个参数及其数值</source>
        <translation>List every parameter with its value</translation>
    </message>
    <message>
        <source>第一个调音数据文件</source>
        <translation>First tuning file</translation>
    </message>
    <message>
        <source>第二个调音数据文件</source>
        <translation>Second tuning file</translation>
    </message>
    <message>
        <source>写出 FILE 的副本，其中修改了一些数值</source>
        <translation>Write a copy of FILE with some values changed</translation>
    </message>
    <message>
        <source>参数名和以其单位表示的新数值</source>
        <translation>Parameter name and new value in its unit</translation>
    </message>
    <message>
        <source>查找设备并向它发送调音数据文件</source>
        <translation>Find the device and send it a tuning file</translation>
    </message>
    <message>
        <source>--from 必须小于 --to</source>
        <translation>--from must be below --to</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>频率 %1～%2 Hz，增益 %3～%4 dB，Q值 %5～%6</source>
        <translation>frequency %1 to %2 Hz, gain %3 to %4 dB, Q %5 to %6</translation>
    </message>
    <message>
        <source>文件中有 %1 滤波器，设备的频段只能做峰值滤波器</source>
        <translation>The file has %1 filters, and the device&apos;s bands are peaking filters only</translation>
    </message>
    <message>
        <source>%1；%2</source>
        <translation>%1; %2</translation>
    </message>
    <message>
        <source>文件有 %1 个峰值滤波器，多于%2的 %3 个频段</source>
        <translation>The file has %1 peaking filters, more than the %3 bands of %2</translation>
    </message>
    <message>
        <source>文件中有超出频段范围的数值（%1）</source>
        <translation>The file has values beyond the bands&apos; ranges (%1)</translation>
    </message>
    <message>
        <source>%1，且有超出频段范围的数值（%2）</source>
        <translation>%1, and values beyond the bands&apos; ranges (%2)</translation>
    </message>
    <message>
        <source>%1，频段已按文件的整体响应拟合: 与文件的响应相差 %2 dB（均方根，20 Hz～20 kHz；只保留最大的 %3 个滤波器并限幅时相差 %4 dB）</source>
        <translation>%1; the bands were fitted to the file&apos;s whole response: %2 dB from it (RMS, 20 Hz to 20 kHz; keeping only the %3 largest filters, clamped, gives %4 dB)</translation>
    </message>
    <message>
        <source>%1 超出可用范围 %2</source>
        <translation>%1 beyond the usable range %2</translation>
    </message>
    <message>
        <source>%1 超出可用范围（%2）</source>
        <translation>%1 beyond the usable range (%2)</translation>
    </message>
    <message>
        <source>频率 %1 Hz</source>
        <translation>frequency %1 Hz</translation>
    </message>
    <message>
        <source>增益 %1 dB</source>
        <translation>gain %1 dB</translation>
    </message>
    <message>
        <source>Q值 %1</source>
        <translation>Q %1</translation>
    </message>
    <message>
        <source>缺少数值</source>
        <translation>values missing</translation>
    </message>
    <message>
        <source>第%1行: %2（%3）</source>
        <translation>Line %1: %2 (%3)</translation>
    </message>
    <message>
        <source>……还有 %1 行</source>
        <translation>... and %1 more lines</translation>
    </message>
    <message>
        <source>%1、%2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>这是双二阶系数文件，无法导入</source>
        <translation>This is a file of biquad coefficients; it cannot be imported</translation>
    </message>
    <message>
        <source>文件中没有可导入的滤波器，无法导入（只有 %1）</source>
        <translation>The file has no filter that can be imported (only %1)</translation>
    </message>
    <message>
        <source>文件中没有可导入的滤波器，无法导入（滤波器都是空的或关闭的）</source>
        <translation>The file has no filter that can be imported (every filter is empty or off)</translation>
    </message>
    <message>
        <source>以下内容没有导入（不支持的滤波器类型或命令）</source>
        <translation>Not imported (filter types or commands not supported)</translation>
    </message>
    <message>
        <source>Preamp 没有应用（设备没有前级增益）</source>
        <translation>Preamp not applied (the device has no preamp)</translation>
    </message>
    <message>
        <source>只导入了 Channel: %1 的滤波器，其他声道的没有导入</source>
        <translation>Only the filters for Channel: %1 were imported, not those for other channels</translation>
    </message>
    <message>
        <source>以下滤波器行无法识别，没有导入</source>
        <translation>Filter lines not understood, not imported</translation>
    </message>
    <message>
        <source>，是不是 %1？</source>
        <translation>; did you mean %1?</translation>
    </message>
    <message>
        <source>未知的参数名 %1（veltrano-tune names 列出所有参数名）</source>
        <translation>Unknown parameter name %1 (veltrano-tune names lists them all)</translation>
    </message>
    <message>
        <source>未知的参数名 %1%2</source>
        <translation>Unknown parameter name %1%2</translation>
    </message>
    <message>
        <source>未知的声道 %1%2
可用的声道: %3</source>
        <translation>Unknown channel %1%2
Channels: %3</translation>
    </message>
    <message>
        <source>veltrano-tune: 警告: %1</source>
        <translation>veltrano-tune: warning: %1</translation>
    </message>
    <message>
        <source>%1 不是数字</source>
        <translation>%1 is not a number</translation>
    </message>
    <message>
        <source>%1 超出范围（%2～%3）</source>
        <translation>%1 is out of range (%2 to %3)</translation>
    </message>
    <message>
        <source>用滤波器文件设置一个声道的均衡频段，并写出新文件</source>
        <translation>Set one channel&apos;s equaliser bands from a filter file and write a new file</translation>
    </message>
    <message>
        <source>REW、Equalizer APO 或 AutoEq 的滤波器列表 (.txt)</source>
        <translation>REW, Equalizer APO or AutoEq filter list (.txt)</translation>
    </message>
    <message>
        <source>把一个声道的均衡频段写成 REW 和 Equalizer APO 能读的滤波器文件</source>
        <translation>Write one channel&apos;s equaliser bands as a filter file that REW and Equalizer APO read</translation>
    </message>
    <message>
        <source>apo (Equalizer APO 的滤波器行) 或 rew (REW 的滤波器设置)</source>
        <translation>apo (Equalizer APO filter lines) or rew (REW filter settings)</translation>
    </message>
    <message>
        <source>%1 只能是 apo 或 rew</source>
        <translation>%1: must be apo or rew</translation>
    </message>
    <message>
        <source>%1 只能是 zh 或 en</source>
        <translation>%1: must be zh or en</translation>
    </message>
    <message>
        <source>要写出的滤波器文件；不指定时写到标准输出</source>
        <translation>Filter file to write; standard output without it</translation>
    </message>
    <message>
        <source>%1个频段</source>
        <translation>%1 bands</translation>
    </message>
    <message>
        <source>未知的命令 %1
可用的命令: %2</source>
        <translation>Unknown command %1
Commands: %2</translation>
    </message>
    <message>
        <source>未知的命令 %1，是不是 %2？
可用的命令: %3</source>
        <translation>Unknown command %1; did you mean %2?
Commands: %3</translation>
    </message>
    <message>
        <source>缺少命令（%1）</source>
        <translation>No command given (%1)</translation>
    </message>
    <message>
        <source>未知的选项 %1</source>
        <translation>Unknown option %1</translation>
    </message>
    <message>
        <source>缺少 %1</source>
        <translation>%1 is missing</translation>
    </message>
    <message>
        <source>多余的参数 %1</source>
        <translation>Extra argument %1</translation>
    </message>
    <message>
        <source>参数的个数不对</source>
        <translation>Wrong number of arguments</translation>
    </message>
    <message>
        <source>%1 后面缺少值</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>数值不对: %1</source>
        <translation>Wrong value: %1</translation>
    </message>
    <message>
        <source>命令行有误（%1）</source>
        <translation>Wrong command line (%1)</translation>
    </message>
    <message>
        <source>%1: %2
运行 %1 --help 查看用法</source>
        <translation>%1: %2
Run %1 --help for its usage</translation>
    </message>
    <message>
        <source>列出、比较和修改 Veltrano 调音数据文件；导入和导出均衡滤波器；按房间测量结果拟合一个声道；把调音数据文件发送到设备。</source>
        <translation>Lists, compares and changes Veltrano tuning files; imports and exports equaliser filters; fits a channel to a room measurement; sends a tuning file to the device.</translation>
    </message>
    <message>
        <source>列出数值不同的参数；有不同时退出状态为 1</source>
        <translation>List the parameters whose values differ; exit 1 if any do</translation>
    </message>
    <message>
        <source>%1 应写成 名称=数值</source>
        <translation>%1: expected NAME=VALUE</translation>
    </message>
    <message>
        <source>列出每个参数名及其单位、范围和页面</source>
        <translation>List every parameter name with its unit, range and page</translation>
    </message>
    <message>
        <source>列出均衡声道</source>
        <translation>List the equaliser channels</translation>
    </message>
    <message>
        <source>带宽 %1 倍频程超出可用范围 %2</source>
        <translation>bandwidth %1 octaves beyond the usable range %2</translation>
    </message>
    <message>
        <source>带宽 %1 倍频程超出可用范围（%2）</source>
        <translation>bandwidth %1 octaves beyond the usable range (%2)</translation>
    </message>
    <message>
        <source>串口%1</source>
        <translation>serial port %1</translation>
    </message>
    <message>
        <source>打开%1失败</source>
        <translation>Could not open %1</translation>
    </message>
    <message>
        <source>%1不存在</source>
        <translation>There is no %1</translation>
    </message>
    <message>
        <source>%1没有访问权限: 请重新插拔USB串口适配器, 或把当前用户加入 dialout 组后重新登录</source>
        <translation>No access to %1: plug the USB adapter in again, or join the dialout group and log in again</translation>
    </message>
    <message>
        <source>%1没有访问权限: 请把当前用户加入 dialout 组后重新登录</source>
        <translation>No access to %1: add the current user to the dialout group and log in again</translation>
    </message>
    <message>
        <source>%1已被其他程序占用</source>
        <translation>Another program is using %1</translation>
    </message>
    <message>
        <source>%1不是串口设备</source>
        <translation>No serial device behind %1</translation>
    </message>
    <message>
        <source>无法解析 %1 中的主机名: 请检查地址</source>
        <translation>The host name in %1 is unknown: check the address</translation>
    </message>
    <message>
        <source>%1 拒绝连接: 请检查地址和端口, 以及串口服务器是否在运行</source>
        <translation>Connection refused by %1: check the address and the port, and that the serial server runs</translation>
    </message>
    <message>
        <source>无法到达 %1: 请检查网络连接</source>
        <translation>%1 cannot be reached: check the network</translation>
    </message>
    <message>
        <source>连接 %1 超时: 请检查地址和网络连接</source>
        <translation>No answer from %1 in time: check the address and the network</translation>
    </message>
    <message>
        <source>%1 没有按 RFC 2217 应答: 请确认串口服务器支持 RFC 2217, 或改用 socket://</source>
        <translation>No RFC 2217 answer from %1: check that the server has it, or use socket://</translation>
    </message>
    <message>
        <source>%1 断开了连接: 串口服务器上的串口可能正被其他程序使用</source>
        <translation>Closed at once by %1: its serial port may be in use by another program</translation>
    </message>
    <message>
        <source>打开%1失败: %2</source>
        <translation>Could not open %1: %2</translation>
    </message>
    <message>
        <source>%1 上没有找到设备</source>
        <translation>No device found on %1</translation>
    </message>
    <message>
        <source>%1: 无法发送调音数据</source>
        <translation>%1: cannot send the tuning</translation>
    </message>
    <message>
        <source>%1: 调音数据没有完整发送到设备</source>
        <translation>%1: the tuning did not reach the device in full</translation>
    </message>
    <message>
        <source>%1: 已发送 %2 字节</source>
        <translation>%1: %2 bytes sent</translation>
    </message>
    <message>
        <source>COMn (1..10)、其中之一的设备文件、socket://主机:端口 或 rfc2217://主机:端口；每台设备一次，每台都收到文件；不指定时依次尝试 COM1..COM9</source>
        <translation>COMn (1..10), a device file of one, socket://HOST:PORT or rfc2217://HOST:PORT; once per device, each gets the file; without it COM1..COM9 are tried</translation>
    </message>
    <message>
        <source>以 JSON 输出每个端口的结果</source>
        <translation>Write the result for each port as JSON</translation>
    </message>
    <message>
        <source>拟合范围的下限，单位 Hz；不指定时为声道高通的转折频率</source>
        <translation>lower end of the fit range in Hz; the channel&apos;s high-pass corner when not given</translation>
    </message>
    <message>
        <source>拟合范围的上限，单位 Hz；不指定时为声道低通的转折频率</source>
        <translation>upper end of the fit range in Hz; the channel&apos;s low-pass corner when not given</translation>
    </message>
    <message>
        <source>测量时声道的频段: current (当前的频段) 或 flat (频段平直)</source>
        <translation>the channel&apos;s bands while measuring: current (the current bands) or flat (bands flat)</translation>
    </message>
    <message>
        <source>%1 只能是 current 或 flat</source>
        <translation>%1 must be current or flat</translation>
    </message>
    <message>
        <source>把一个声道的峰值频段都设为 0 dB，并写出新文件</source>
        <translation>set a channel&apos;s peaking bands to 0 dB and write a new file</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>baud</translation>
    </message>
    <message>
        <source>数据位</source>
        <translation>data bits</translation>
    </message>
    <message>
        <source>校验位</source>
        <translation>parity</translation>
    </message>
    <message>
        <source>停止位</source>
        <translation>stop bits</translation>
    </message>
    <message>
        <source>流控制</source>
        <translation>flow control</translation>
    </message>
    <message>
        <source>%1 没有确认串口设置: %2</source>
        <translation>%1 did not confirm the line&apos;s %2</translation>
    </message>
    <message>
        <source>%1 发送的数据过多</source>
        <translation>%1 sends far too much data</translation>
    </message>
    <message>
        <source>%1 不停地要求 telnet 协商</source>
        <translation>%1 negotiates telnet options without end</translation>
    </message>
    <message>
        <source>文件太大</source>
        <translation>The file is too large</translation>
    </message>
    <message>
        <source>这是其他用户在公共文件夹中建立的链接，为了安全没有保存</source>
        <translation>This is a link another user made in a shared folder; for safety nothing was saved</translation>
    </message>
    <message>
        <source>文件太大（滤波器设置文件不超过 %1）</source>
        <translation>The file is too large (a filter settings file is %1 at most)</translation>
    </message>
    <message>
        <source>%1太大（不超过 %2；REW 请以 1/48 倍频程导出）</source>
        <translation>The %1 is too large (%2 at most; export from REW at 1/48 octave)</translation>
    </message>
    <message>
        <source>不是有效的调音数据文件，没有调出任何数据</source>
        <translation>Not a valid tuning file; nothing was loaded</translation>
    </message>
    <message>
        <source>声压级 %1 dB</source>
        <translation>level %1 dB</translation>
    </message>
    <message>
        <source>未知的键 %1（可用的键: %2）</source>
        <translation>Unknown key %1 (the keys: %2)</translation>
    </message>
    <message>
        <source>房间缺少 %1</source>
        <translation>The room has no %1</translation>
    </message>
    <message>
        <source>%1 应为一个非空的值</source>
        <translation>%1 must be one value, not empty</translation>
    </message>
    <message>
        <source>每个房间应为 键: 值 的映射</source>
        <translation>Each room must be a map of key: value</translation>
    </message>
    <message>
        <source>%1 不是可用的端口（COMn、设备文件、socket://主机:端口 或 rfc2217://主机:端口）</source>
        <translation>%1 is not a usable port (COMn, a device file, socket://HOST:PORT or rfc2217://HOST:PORT)</translation>
    </message>
    <message>
        <source>tags 应为列表</source>
        <translation>tags must be a list</translation>
    </message>
    <message>
        <source>无法读取清单（%1）</source>
        <translation>Cannot read the inventory (%1)</translation>
    </message>
    <message>
        <source>YAML 格式错误: %1</source>
        <translation>YAML error: %1</translation>
    </message>
    <message>
        <source>清单应以 rooms: 开始，列出每个房间</source>
        <translation>The inventory must begin with rooms: and list every room</translation>
    </message>
    <message>
        <source>rooms 应为房间的列表</source>
        <translation>rooms must be a list of rooms</translation>
    </message>
    <message>
        <source>房间名 %1 重复（第 %2 行已有）</source>
        <translation>Room name %1 given twice (already on line %2)</translation>
    </message>
    <message>
        <source>%1: 与设备的连接已断开</source>
        <translation>%1: the connection to the device was lost</translation>
    </message>
    <message>
        <source>%1: 设备没有报告完整的状态</source>
        <translation>%1: the device did not report its whole state</translation>
    </message>
    <message>
        <source>%1: 读回的状态与发送的不同（%2 个参数，第一个是 %3）</source>
        <translation>%1: the state read back differs from what was sent (%2 parameters, the first %3)</translation>
    </message>
    <message>
        <source>试点房间没有通过验证，没有发送</source>
        <translation>Not sent: the canary rooms did not verify</translation>
    </message>
    <message>
        <source>清单中没有房间 %1</source>
        <translation>The inventory has no room %1</translation>
    </message>
    <message>
        <source>清单中没有房间 %1，是不是 %2？</source>
        <translation>The inventory has no room %1; did you mean %2?</translation>
    </message>
    <message>
        <source>列出房间设备上与调音数据不同的参数；有不同或离线时退出状态为 1</source>
        <translation>List the parameters in which the rooms&apos; devices differ from their tuning; exit 1 if any do or a room is offline</translation>
    </message>
    <message>
        <source>场所的清单（YAML）</source>
        <translation>The venue&apos;s inventory (YAML)</translation>
    </message>
    <message>
        <source>房间名，可以有多个</source>
        <translation>Room names, one or more</translation>
    </message>
    <message>
        <source>以 JSON 输出每个房间的结果</source>
        <translation>Write the result for each room as JSON</translation>
    </message>
    <message>
        <source>列出一个房间每次检查的结果，从最早的开始</source>
        <translation>List a room&apos;s status runs, oldest first</translation>
    </message>
    <message>
        <source>房间名</source>
        <translation>Room name</translation>
    </message>
    <message>
        <source>记录检查结果的 SQLite 文件（默认为清单旁边的 清单名.history.sqlite）</source>
        <translation>SQLite file of the status runs (by default INVENTORY.history.sqlite beside the inventory)</translation>
    </message>
    <message>
        <source>以 JSON 输出每次检查的结果</source>
        <translation>Write each status run as JSON</translation>
    </message>
    <message>
        <source>还没有检查记录</source>
        <translation>No status run recorded yet</translation>
    </message>
    <message>
        <source>没有房间 %1 的检查记录</source>
        <translation>No status run recorded for room %1</translation>
    </message>
    <message>
        <source>离线</source>
        <translation>offline</translation>
    </message>
    <message>
        <source>在线</source>
        <translation>online</translation>
    </message>
    <message>
        <source>%1 个参数偏离调音数据，拒收 %2 帧</source>
        <translation>%1 parameters drifted from the tuning, %2 frames rejected</translation>
    </message>
    <message>
        <source>同时连接的房间数（默认 16）</source>
        <translation>Rooms connected at once (default 16)</translation>
    </message>
    <message>
        <source>一个场所的所有房间：查看哪些房间在线、哪些偏离了调音数据，备份和推送调音数据并读回验证，记录每次检查的结果。</source>
        <translation>A venue of rooms: shows which rooms are online and which have drifted from their tuning, backs up and pushes tunings verified by reading back, and keeps every status run.</translation>
    </message>
    <message>
        <source>把每个房间设备的状态保存为调音数据文件 房间名.slv</source>
        <translation>Save the state of each room&apos;s device as the tuning file ROOM.slv</translation>
    </message>
    <message>
        <source>保存文件的文件夹</source>
        <translation>Folder to save the files in</translation>
    </message>
    <message>
        <source>房间名 %1 不能用作文件名</source>
        <translation>Room name %1 cannot be a file name</translation>
    </message>
    <message>
        <source>无法创建文件夹（%1）</source>
        <translation>Cannot create the folder (%1)</translation>
    </message>
    <message>
        <source>向每个房间发送它的调音数据并读回验证；先发送试点房间，它们通过验证后再发送其余房间</source>
        <translation>Send each room its tuning and verify it by reading back; the canary rooms first, the others once they verified</translation>
    </message>
    <message>
        <source>先发送的试点房间数，清单中的前几个（默认 1）</source>
        <translation>Canary rooms sent first, the first ones of the inventory (default 1)</translation>
    </message>
    <message>
        <source>失败的房间恢复为推送之前读取的状态</source>
        <translation>Give a room that failed the state read just before the push</translation>
    </message>
    <message>
        <source>已发送并验证</source>
        <translation>sent and verified</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>已恢复推送之前的状态</source>
        <translation>the state from before the push is restored</translation>
    </message>
    <message>
        <source>无法恢复推送之前的状态</source>
        <translation>the state from before the push could not be restored</translation>
    </message>
    <message>
        <source>连接每个房间，读取设备报告的状态并与房间的调音数据比较；全部在线且一致时退出状态为 0</source>
        <translation>Connect to every room, read the state its device reports and compare it with the room&apos;s tuning; exit 0 when every room is online and as its tuning says</translation>
    </message>
    <message>
        <source>把指标写入此文件（Prometheus 文本格式，供 node-exporter 的 textfile 收集器读取）</source>
        <translation>Write the metrics to this file (Prometheus text format, for node-exporter&apos;s textfile collector)</translation>
    </message>
    <message>
        <source>只检查带有此标签的房间</source>
        <translation>Only the rooms with this tag</translation>
    </message>
    <message>
        <source>没有带标签 %1 的房间</source>
        <translation>No room has the tag %1</translation>
    </message>
    <message>
        <source>veltrano-fleet: 警告: %1</source>
        <translation>veltrano-fleet: warning: %1</translation>
    </message>
    <message>
        <source>无法记录检查结果: %1</source>
        <translation>Cannot record the status run: %1</translation>
    </message>
    <message>
        <source>与调音数据一致</source>
        <translation>as its tuning says</translation>
    </message>
    <message>
        <source>%1 个参数偏离调音数据: %2</source>
        <translation>%1 parameters drifted from the tuning: %2</translation>
    </message>
    <message>
        <source>声音服务器 PipeWire 没有运行，无法播放和录音</source>
        <translation>The PipeWire sound server is not running, so nothing can be played or recorded</translation>
    </message>
    <message>
        <source>播放设备 %1 没有第 %2 声道（它有 %3 个声道）</source>
        <translation>Playback device %1 has no channel %2 (it has %3 channels)</translation>
    </message>
    <message>
        <source>录音设备 %1 没有第 %2 声道（它有 %3 个声道）</source>
        <translation>Capture device %1 has no channel %2 (it has %3 channels)</translation>
    </message>
    <message>
        <source>没有名为 %1 的录音设备</source>
        <translation>There is no capture device named %1</translation>
    </message>
    <message>
        <source>声音服务器拒绝了播放或录音</source>
        <translation>The sound server refused to play or record</translation>
    </message>
    <message>
        <source>录音设备 %1 在测量中断开了</source>
        <translation>Capture device %1 went away during the measurement</translation>
    </message>
    <message>
        <source>没有名为 %1 的播放设备</source>
        <translation>There is no playback device named %1</translation>
    </message>
    <message>
        <source>播放设备 %1 在测量中断开了</source>
        <translation>Playback device %1 went away during the measurement</translation>
    </message>
    <message>
        <source>测量已取消</source>
        <translation>The measurement was cancelled</translation>
    </message>
    <message>
        <source>声音服务器没有开始播放和录音（会话管理器 WirePlumber 是否在运行？）</source>
        <translation>The sound server did not start playing and recording (is the WirePlumber session manager running?)</translation>
    </message>
    <message>
        <source>话筒校准文件太大（不超过 %1）</source>
        <translation>The microphone calibration file is too large (at most %1)</translation>
    </message>
    <message>
        <source>话筒校准文件</source>
        <translation>microphone calibration file</translation>
    </message>
    <message>
        <source>听不到计时基准（第 %1 声道的参考扬声器）：请检查它的连接</source>
        <translation>The timing reference (the reference speaker on channel %1) is not heard: check how it is connected</translation>
    </message>
    <message>
        <source>录音设备 %1 的第 %2 声道会削波（峰值约 %3 dBFS）：请降低电平或话筒的输入增益</source>
        <translation>Channel %2 of capture device %1 would clip (peak about %3 dBFS): lower the level or the microphone&apos;s input gain</translation>
    </message>
    <message>
        <source>录音设备 %1 的第 %2 声道几乎听不到扫频（信噪比 %3 dB，至少要 20 dB）</source>
        <translation>Channel %2 of capture device %1 hardly hears the sweep (signal to noise %3 dB, at least 20 dB needed)</translation>
    </message>
    <message>
        <source>录音设备 %1 的第 %2 声道削波了（峰值 %3 dBFS）：请降低电平或话筒的输入增益</source>
        <translation>Channel %2 of capture device %1 clipped (peak %3 dBFS): lower the level or the microphone&apos;s input gain</translation>
    </message>
    <message>
        <source>回环输入第 %1 声道听不到扫频：请检查回环线</source>
        <translation>Loopback input channel %1 does not hear the sweep: check the loopback cable</translation>
    </message>
    <message>
        <source>列出声音服务器 PipeWire 的播放和录音设备</source>
        <translation>List the playback and capture devices of the PipeWire sound server</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>playback</translation>
    </message>
    <message>
        <source>录音</source>
        <translation>capture</translation>
    </message>
    <message>
        <source>把几个座位的测量数据取功率平均，写成一个文件</source>
        <translation>Power-average the measurements of several seats into one file</translation>
    </message>
    <message>
        <source>测量数据文件: REW 文本导出、.frd 或 CSV</source>
        <translation>Measurement files: REW text export, .frd or CSV</translation>
    </message>
    <message>
        <source>要写出的测量数据文件（REW 的文本导出格式）</source>
        <translation>The measurement file to write (REW&apos;s text export format)</translation>
    </message>
    <message>
        <source>用扫频测量房间，写出 REW 的文本导出格式的测量数据</source>
        <translation>Measure the room with a sweep and write the measurement in REW&apos;s text export format</translation>
    </message>
    <message>
        <source>播放设备的 node.name（veltrano-tune audio 列出）</source>
        <translation>The playback device&apos;s node.name (veltrano-tune audio lists them)</translation>
    </message>
    <message>
        <source>录音设备的 node.name（veltrano-tune audio 列出）</source>
        <translation>The capture device&apos;s node.name (veltrano-tune audio lists them)</translation>
    </message>
    <message>
        <source>播放扫频的声道，从 1 数起</source>
        <translation>The channel that plays the sweep, counted from 1</translation>
    </message>
    <message>
        <source>接话筒的录音声道，从 1 数起</source>
        <translation>The capture channel of the microphone, counted from 1</translation>
    </message>
    <message>
        <source>接回环线的播放声道（计时基准）</source>
        <translation>The playback channel wired to the loopback cable (the timing reference)</translation>
    </message>
    <message>
        <source>接回环线的录音声道（计时基准）</source>
        <translation>The capture channel wired to the loopback cable (the timing reference)</translation>
    </message>
    <message>
        <source>没有回环线时，参考扬声器的播放声道（声学计时基准）</source>
        <translation>Without a loopback, the playback channel of the reference speaker (the acoustic timing reference)</translation>
    </message>
    <message>
        <source>话筒的校准文件（REW 和 USB 测量话筒的格式）</source>
        <translation>The microphone&apos;s calibration file (as REW and USB measurement microphones write them)</translation>
    </message>
    <message>
        <source>话筒在 94 dB SPL 时的读数，单位 dBFS；给出时结果以 dB SPL 表示</source>
        <translation>What the microphone reads at 94 dB SPL, in dBFS; with it the result is in dB SPL</translation>
    </message>
    <message>
        <source>扫频的电平，单位 dBFS，最高 -3</source>
        <translation>The sweep&apos;s level in dBFS, at most -3</translation>
    </message>
    <message>
        <source>扫频的长度，单位秒</source>
        <translation>The sweep&apos;s length in seconds</translation>
    </message>
    <message>
        <source>测量几个座位，每两个之间提示移动话筒，结果取功率平均</source>
        <translation>Measure several seats, asking to move the microphone between them, and power-average the results</translation>
    </message>
    <message>
        <source>以 JSON 输出到达时间、信噪比和峰值</source>
        <translation>Print the arrival time, signal to noise ratio and peak as JSON</translation>
    </message>
    <message>
        <source>请把话筒移到第 %1 个座位（共 %2 个），然后按回车键</source>
        <translation>Move the microphone to seat %1 (of %2), then press Enter</translation>
    </message>
    <message>
        <source>没有等到回车，测量已取消</source>
        <translation>No Enter came; the measurement was cancelled</translation>
    </message>
    <message>
        <source>第 %1 个座位: %2</source>
        <translation>Seat %1: %2</translation>
    </message>
    <message>
        <source>%1 上的设备没有送回它的设置</source>
        <translation>The device on %1 did not send back its settings</translation>
    </message>
    <message>
        <source>校准已取消</source>
        <translation>The calibration was cancelled</translation>
    </message>
    <message>
        <source>与设备的连接断开了</source>
        <translation>The connection to the device was lost</translation>
    </message>
    <message>
        <source>设备不接受 %1 的新值</source>
        <translation>The device does not take the new value of %1</translation>
    </message>
    <message>
        <source>一个扬声器也没有听到：%1</source>
        <translation>No speaker was heard: %1</translation>
    </message>
    <message>
        <source>通过设备校准房间：逐个测量扬声器，设置电平、延时和均衡，再测量一次验证，没有改善的声道恢复原值</source>
        <translation>Calibrate the room through the device: measure each speaker, set levels, delays and equalisers, measure again to verify, and put back the channels that did not improve</translation>
    </message>
    <message>
        <source>设备的端口：COMn、设备文件或网络地址</source>
        <translation>The device&apos;s port: COMn, a device file or a network address</translation>
    </message>
    <message>
        <source>目标曲线文件；不指定时为平直</source>
        <translation>Target curve file; flat when not given</translation>
    </message>
    <message>
        <source>要校准的扬声器，用逗号分开；不指定时为全部</source>
        <translation>The speakers to calibrate, separated by commas; all when not given</translation>
    </message>
    <message>
        <source>测量几个座位，每两个之间提示移动话筒</source>
        <translation>How many seats to measure, with a prompt to move the microphone between them</translation>
    </message>
    <message>
        <source>要设置的内容：levels、delays、crossovers、eq，用逗号分开；不指定时为 levels,delays,eq（分频点只作建议）</source>
        <translation>What to set: levels, delays, crossovers, eq, separated by commas; levels,delays,eq when not given (the crossovers only as a suggestion)</translation>
    </message>
    <message>
        <source>校准后的调音数据文件</source>
        <translation>The tuning file to write after the calibration</translation>
    </message>
    <message>
        <source>以 JSON 输出每个扬声器的结果</source>
        <translation>Print each speaker&apos;s result as JSON</translation>
    </message>
    <message>
        <source>测量 %1</source>
        <translation>Measuring %1</translation>
    </message>
    <message>
        <source>验证 %1</source>
        <translation>Verifying %1</translation>
    </message>
    <message>
        <source>%1；设备已恢复到校准前的设置</source>
        <translation>%1; the device is back at its settings from before the calibration</translation>
    </message>
    <message>
        <source>%1；没能确认设备恢复到了校准前的设置，请用 veltrano-tune send 发送备份</source>
        <translation>%1; could not confirm that the device is back at its settings from before the calibration: send a backup with veltrano-tune send</translation>
    </message>
    <message>
        <source>没有听到 %1，已跳过：%2</source>
        <translation>%1 was not heard and is skipped: %2</translation>
    </message>
    <message>
        <source>把调音数据文件写成调试报告 (PDF)</source>
        <translation>write a tuning file&apos;s commissioning report (PDF)</translation>
    </message>
    <message>
        <source>声道=测量数据文件: 画在这个声道的图上，并算出残差；可以给出多次</source>
        <translation>CHANNEL=MEASUREMENT: drawn on that channel&apos;s chart, with its residual; may be given more than once</translation>
    </message>
    <message>
        <source>列出与这个调音数据文件的不同</source>
        <translation>list the differences from this tuning file</translation>
    </message>
    <message>
        <source>写在报告中的设备端口</source>
        <translation>the device&apos;s port, as the report names it</translation>
    </message>
    <message>
        <source>报告的 PDF 文件</source>
        <translation>the report&apos;s PDF file</translation>
    </message>
    <message>
        <source>%1 应写成 声道=文件</source>
        <translation>%1 should be CHANNEL=FILE</translation>
    </message>
    <message>
        <source>%1: 不是有效的调音数据文件</source>
        <translation>%1: not a valid tuning file</translation>
    </message>
    <message>
        <source>%1（滤波器请用“导入滤波器...”导入）</source>
        <translation>%1 (import filters with “Import filters...”)</translation>
    </message>
    <message>
        <source>这是滤波器设置文件，不是%1</source>
        <translation>This is a filter settings file, not a %1</translation>
    </message>
    <message>
        <source>%1（滤波器请用 veltrano-tune import 导入）</source>
        <translation>%1 (import filters with veltrano-tune import)</translation>
    </message>
    <message>
        <source>%1（测量数据请用 veltrano-tune autoeq 拟合）</source>
        <translation>%1 (fit a measurement with veltrano-tune autoeq)</translation>
    </message>
    <message>
        <source>veltrano-tune send: --port %1: 不是串口（COM1～COM10，或 /dev 下的串口设备文件），也不是网络地址（socket://主机:端口 或 rfc2217://主机:端口）</source>
        <translation>veltrano-tune send: --port %1: neither a serial port (COM1 to COM10, or a serial device file under /dev) nor a network address (socket://HOST:PORT or rfc2217://HOST:PORT)</translation>
    </message>
    <message>
        <source>用法</source>
        <translation>Usage</translation>
    </message>
    <message>
        <source>选项</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>命令</source>
        <translation>COMMAND</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>Arguments</translation>
    </message>
    <message>
        <source>必需</source>
        <translation>REQUIRED</translation>
    </message>
    <message>
        <source>可用的命令</source>
        <translation>Commands</translation>
    </message>
    <message>
        <source>显示这份帮助并退出</source>
        <translation>Show this help and exit</translation>
    </message>
    <message>
        <source>显示版本并退出</source>
        <translation>Show the version and exit</translation>
    </message>
</context>
</TS>
