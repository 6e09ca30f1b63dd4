<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>ChannelPage</name>
    <message>
        <source>增益:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>频率:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Q值:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>左声道</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>右声道</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>左声道高通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>左声道低通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>右声道高通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>右声道低通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音乐音量</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>中置声道高通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>中置声道低通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>左环绕</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>右环绕</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>左环绕高通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>左环绕低通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>右环绕高通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>右环绕低通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>超重低音高通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>超重低音低通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音乐</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音乐高通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音乐低通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>环绕左高通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>环绕左低通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>环绕右高通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>环绕右低通</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Connection</name>
    <message>
        <source>尝试串口%1连接到效果器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>打开串口%1失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>串口%1发送握手信息失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>串口%1握手数据不正确</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>联机成功</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有联机</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设备不再接收数据，正在等待设备重新连接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>与设备的连接已断开，正在等待设备重新连接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1；%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>有%1条修改没有送到设备，设备中的数值可能不是最新的</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (没有访问权限: 请把当前用户加入 dialout 组后重新登录)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (串口已被其他程序占用)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有联机 (串口%1已被其他程序占用)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EditUndo</name>
    <message>
        <source>没有可以撤销的操作</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>撤销: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有可以重做的操作</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>重做: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FilterImport</name>
    <message>
        <source>%1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2 %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请选择目标声道</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 → %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>错误</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导入滤波器: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>设备</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>连接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>断开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>锁键</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>开锁</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>联调模式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>退出</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存与调用</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存到设备</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存到电脑</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>从电脑调出</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>复位</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导入滤波器...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>编辑</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>话筒相位调节</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>180度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>帮助</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关于</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>前置声道话筒</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>中置声道话筒</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>后环声道话筒</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>侧环声道话筒</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>撤销</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>重做</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OfflineEdits</name>
    <message>
        <source>设备中的调音数据与本机的不同: 没有联机时修改的数值还没有发送到设备。
要把本机的调音数据发送到设备，还是使用设备中的调音数据?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确认</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发送本机的</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>使用设备的</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已把本机的调音数据发送到设备</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已使用设备中的调音数据</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QtDialogs</name>
    <message>
        <source>确定</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>是</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>否</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导入滤波器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>浏览...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导入</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>滤波器文件:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>目标声道:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>将要设置:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>打开滤波器设置文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>滤波器设置|*.txt|所有文件|*.*||</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RingEditFq</name>
    <message>
        <source>低</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>中</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>高</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RingWnd_WindCtrl</name>
    <message>
        <source>K歌1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>K歌2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>电影1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>电影2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>电视1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>电视2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>游戏</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>最大限制</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RingWnd_WindTabBtn</name>
    <message>
        <source>前左静音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>前右静音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>前中静音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>重低静音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>后左静音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>后右静音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>侧左静音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>侧右静音</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RingWnd_WndBtnGroup</name>
    <message>
        <source>标题</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RingWnd_WndFunctn</name>
    <message>
        <source>切换模式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>小喇叭</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>大喇叭</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>原码模式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LPCM模式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>解码模式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RingWnd_window</name>
    <message>
        <source>没有联机</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>通讯端口:COM%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已拒收%1个损坏的设备数据帧，其中%2个数值超出范围</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确认</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>是否进行复位操作? 请确认</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>机型: 卡拉OK/家庭影院音效处理器
公司名: Veltrano
Veltrano 调音软件 V1.2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已保存到设备 预设%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有联机，没有保存到设备 预设%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1相位</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TuningFiles</name>
    <message>
        <source>调音数据|*.slv;*.dat|所有文件|*.*||</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法打开文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>读取文件失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不是普通文件，没有调出任何数据</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不是有效的调音数据文件，没有调出任何数据</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法创建文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>写入文件失败，原有文件保持不变</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件不允许写入，原有文件保持不变</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>这是其他用户在公共文件夹中建立的链接，为了安全没有保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>参数%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件中的数值超出范围: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>错误</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1[*] - Veltrano 调音软件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存调音数据文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有保存: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已保存到 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>打开调音数据文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有调出: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已调出 %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>startup</name>
    <message>
        <source>Veltrano 调音软件: 通过串口调节卡拉OK与家庭影院音效处理器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>先尝试这个串口: COMn (n = 1..10) 或设备文件, 例如 /dev/ttyUSB0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>在标准错误输出上记录被拒收的设备数据</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>界面语言: zh (中文) 或 en (英文); 默认按照系统的语言设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不是 COM1～COM10 中的串口 (COMn 或 /dev/ttyUSB0 这样的设备文件)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>veltrano: 没有图形显示 (DISPLAY 和 WAYLAND_DISPLAY 都没有设置); 请在桌面中启动, 或者用 xvfb-run veltrano</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>veltrano: 无法连接图形显示 %1; 请在桌面中启动, 或者用 xvfb-run veltrano</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>veltrano</name>
    <message>
        <source>拟合范围无效</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>测量数据太少</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1～%2 Hz 之间的测量数据点太少，无法拟合</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>测量文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>目标曲线文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>第%1行: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1是 UTF-16 编码，请另存为 UTF-8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>这不是%1（文件含有非文本内容）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>这是滤波器设置文件，不是%1（滤波器请用“导入滤波器...”导入）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不是数字（%1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数值无效（%1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>缺少声压级（只有一列数字）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>声压级不是数字（%1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>声压级超出范围（%1 dB）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>频率不能是负数（%1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>频率没有递增（%1 Hz 不大于上一行的频率）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1中没有数字（不是频率响应数据）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1中的数据点少于%2个</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法打开文件（%1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不是普通文件（文件夹、管道和设备不能读取）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1太大（不超过 1 MiB；REW 请以 1/48 倍频程导出）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>读取文件失败（%1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>参数%1/%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1个数值超出范围, 第一个是 %2 = %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>长%1字节, 应为%2字节</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>拒收设备数据帧: %1 |%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>拒收设备数据帧 (类型%1): %2 |%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1与增益</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音乐音量</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>左声道音量</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>右声道音量</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>中置音量</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>后环左音量</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>后环右音量</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>侧环左音量</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>侧环右音量</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>超重低音音量</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>话筒音量</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>前置话筒音量</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>中置话筒音量</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>后环话筒音量</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>侧环话筒音量</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>中置延时</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>环绕延时</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音源输入</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>声道切换</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>变调</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>话筒反馈模式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存到预设</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>模式标志</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音乐音量上限</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>话筒音量上限</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>当前预设</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>锁键</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>静音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>聆听模式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>效果模式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>大小喇叭</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>动态压缩</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>噪声测试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>码流格式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>频率</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>增益</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Q值</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>高通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>低通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>联调模式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Echo回响延时</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Echo回响次数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Echo回响增益</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rev混响延时</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rev混响增益</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rev混响低通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>话筒直达低通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>话筒直达高通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>话筒效果低通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>话筒效果高通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>效果 低音 增益</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>效果 中音 增益</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>效果 高音 增益</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>话筒噪声门</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>话筒输出高通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>话筒输出低通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>效果音量</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>效果音量上限</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>话筒相位调节</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法识别的滤波器行（%1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>缺少 ON 或 OFF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>缺少滤波器类型</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不支持的滤波器类型 %1（只能导入峰值滤波器 PK）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>频率不是数字</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>增益不是数字</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Q值不是数字</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>带宽不是正数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不认识的参数 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>缺少频率 Fc</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>缺少增益 Gain</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>缺少 Q值</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>频率 %1 Hz 超出范围（20～20000 Hz）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>增益 %1 dB 超出范围（-10～10 dB）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>带宽 %1 倍频程超出范围（Q值 0.3～8）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Q值 %1 超出范围（0.3～8）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>这不是滤波器设置文件（文件是 UTF-16 编码，请另存为 UTF-8）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>这不是滤波器设置文件（文件含有非文本内容）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>这不是滤波器设置文件（没有 Filter 行）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>滤波器太多（%1只有%2个频段）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不是普通文件（文件夹、管道和设备不能导入）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件太大（滤波器设置文件不超过 1 MiB）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>控制栏</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>菜单</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>电影 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 频段%2 %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>话 筒</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>效 果</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>左 右</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>中 置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>后环/侧环</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>超重低</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>功 能</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>左声道</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>右声道</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>中置声道</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>左环绕</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>右环绕</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>超重低音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>话筒</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>唱歌模式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>电影模式</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
